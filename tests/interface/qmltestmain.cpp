// Runs QML TestCase suites with the same root-context properties and types the
// program publishes, and the program's resource bundle compiled in.
#include "app/cellwrightapplication.h"
#include "core/keys.h"
#include "scene/imageprovider.h"
#include "services/cw.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

// What suites need that scripts cannot do themselves: make fixture files with
// other programs (an animated picture with ffmpeg), and see what the interface
// asks the desktop to open (nothing is really opened while suites run).
class QmlTestHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList openedUrls READ openedUrls NOTIFY openedUrlsChanged)
public:
    QStringList openedUrls() const { return mOpenedUrls; }
    Q_INVOKABLE void clearOpenedUrls()
    {
        mOpenedUrls.clear();
        emit openedUrlsChanged();
    }

public Q_SLOTS:
    void openUrl(const QUrl& url)
    {
        mOpenedUrls.append(url.toString());
        emit openedUrlsChanged();
    }

Q_SIGNALS:
    void openedUrlsChanged();

public:
    Q_INVOKABLE bool runProgram(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        process.closeWriteChannel();
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

private:
    QStringList mOpenedUrls;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(Cellwright::organizationName);
        QCoreApplication::setOrganizationDomain(Cellwright::organizationDomain);
        Cellwright::CellwrightApplication::registerTypes();
        mApplication = std::make_unique<Cellwright::CellwrightApplication>();
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        mApplication->setUpEngine(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("qmlTestHelper"), &mHelper);
        for (const char* scheme : {"file", "http", "https", "smb", "ftp", "javascript", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &mHelper, "openUrl");
        // As the program does once its window is up: every picture the shared
        // provider decodes is announced through CW.imageImported.
        Cellwright::getImageProvider()->setRequestImageDelegate(
            [](QVariant id) { Cellwright::V1::CW::getInstance()->emitImageImported(std::move(id)); });
    }
    void cleanupTestCase() {}

private:
    std::unique_ptr<Cellwright::CellwrightApplication> mApplication;
    QmlTestHelper mHelper;
};

QUICK_TEST_MAIN_WITH_SETUP(cellwright, Setup)

#include "qmltestmain.moc"
