#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>

class QWindow;

namespace Cellwright {

// Where the main window was and whether it was maximised, kept in the settings
// store for the next start. A start puts the window back there, or centres the
// window's own size, always fitted to the screen it lands on.
class WindowPlacement : public QObject
{
public:
    // Restores `window`'s place now and follows it from then on.
    explicit WindowPlacement(QWindow* window);
    ~WindowPlacement() override;

    // `wanted` made to fit `available`: no larger than it (though never below
    // `minimum`) and moved inside it.
    static QRect fitted(QRect wanted, const QRect& available, const QSize& minimum);

private:
    void restore();
    void follow();
    void store();

    QWindow* mWindow;
    // The window's place when it is neither maximised nor full screen, and
    // the one before it.
    QRect mNormal;
    QRect mPreviousNormal;
    QElapsedTimer mSinceNormalChanged;
    QTimer mStoreSoon;
};

} // namespace Cellwright
