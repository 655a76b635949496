#pragma once

#include "export/imageutil.h"
#include "scene/qdeadspace.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QStringList>

#include <memory>
#include <optional>

namespace Cellwright {

// Brings up Qt, FreeImage and the interface engine, publishes the native
// objects and key strings to scripts, loads the main window and wires its
// signals. Lives on the stack of main() for the whole run.
class CellwrightApplication
{
public:
    CellwrightApplication();
    ~CellwrightApplication();
    CellwrightApplication(const CellwrightApplication&) = delete;
    CellwrightApplication& operator=(const CellwrightApplication&) = delete;

    // Everything up to, not including, the event loop.
    void main(int& argc, char** argv, std::optional<int> sceneGraphBackend);
    static void selectSceneGraphBackend(std::optional<int> backend);
    // Meta-types, interface modules and script-visible future types; the
    // interface test runner calls this too.
    static void registerTypes();
    void setUpEngine(QQmlEngine& engine);
    void setupStyle();

    static QString getBuldNumber();

    QQmlApplicationEngine* getEngine() const { return mEngine.get(); }
    QApplication* getApp() const { return mApp.get(); }
    QStringList arguments() const { return mArguments; }
    QStringList availableStyles() const { return mAvailableStyles; }
    bool darkMode() const { return mDarkMode; }
    // False when "qrc:/main" produced no window; the process must not run then.
    bool windowLoaded() const { return mWindowLoaded; }

    // The settings element start-up hands to the service object: a direct
    // child named "mainSettings" of the window's content item.
    static QObject* findSettingsElement(QObject* window);
    // Hands the window's settings element to the service object, or reports
    // that there is none.
    static void handOverSettings(QObject* window);
    // Connects the window's signals with the native objects.
    void connectWindow(QObject* window);

private:
    std::unique_ptr<QApplication> mApp;
    QString mWebChannelScript;
    // Receives the window's export signals.
    ImageUtil mExporter;
    QDeadSpace mTrimmer;
    std::unique_ptr<QQmlApplicationEngine> mEngine;
    QStringList mArguments;
    QStringList mAvailableStyles;
    bool mDarkMode = false;
    bool mWindowLoaded = false;
};

// Start-up hook for an update check; nonzero ends the process with code 0.
// This platform has no update mechanism.
int setupUpdateFunction();

} // namespace Cellwright
