#include "app/cellwrightapplication.h"

#include "core/errorreporting.h"
#include "core/keys.h"
#include "core/pluralforms.h"
#include "document/imagetilemodel.h"
#include "document/importqueue.h"
#include "document/scriptundomanager.h"
#include "app/startupfiles.h"
#include "app/windowplacement.h"
#include "formats/ffmpegdiscovery.h"
#include "platform/heapreuse.h"
#include "platform/ownedtemporaries.h"
#include "platform/quickfuture.h"
#include "project/recovery.h"
#include "scene/checkerfill.h"
#include "scene/tilenumbers.h"
#include "services/progresslog.h"
#include "scene/imageprovider.h"
#include "scene/qimagemodelitem.h"
#include "scene/tileimage.h"
#include "services/cw.h"
#include "services/projectrecordsforscripts.h"
#include "services/qmlutil.h"

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSysInfo>
#include <QtDebug>

#include <FreeImage.h>

#include <csignal>
#include <memory>

Q_LOGGING_CATEGORY(lcStartup, "cellwright.startup", QtWarningMsg)

namespace Cellwright {

CellwrightApplication::CellwrightApplication()
{
    // A file-size limit then fails the write that passes it, which the savers
    // report, instead of killing the program with the user's unsaved document.
    std::signal(SIGXFSZ, SIG_IGN);
    keepFreedHeapForReuse();
    FreeImage_Initialise();
    FreeImage_SetOutputMessage(freeImageHandeler);
}

CellwrightApplication::~CellwrightApplication()
{
    // A run that ends by itself has nothing left to recover; one that crashes
    // or is killed never gets here.
    if (mApp)
        Recovery::discardOwn();
    FreeImage_DeInitialise();
    // The engine goes before the application instance and the objects it shows.
    mEngine.reset();
    mArguments.clear();
    mAvailableStyles.clear();
    // The trimming service, the exporter, the web-channel text and, last,
    // the application instance go in reverse order of declaration.
}

QString CellwrightApplication::getBuldNumber()
{
    static QString buildNumber = QStringLiteral("266a1e8");
    return buildNumber;
}

void CellwrightApplication::main(int& argc, char** argv, std::optional<int> sceneGraphBackend)
{
    selectSceneGraphBackend(sceneGraphBackend);

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);

    registerTypes();

    mApp = std::make_unique<QApplication>(argc, argv);
    mArguments = QCoreApplication::arguments();

    QCoreApplication::setApplicationVersion(applicationVersion);
    QCoreApplication::setOrganizationName(organizationName);
    QCoreApplication::setOrganizationDomain(organizationDomain);
    // The installed desktop entry (desktop/), by which desktops match the
    // window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("studio.quillmere.Cellwright"));

    setupStyle();

    // Runs of the program that crashed or were killed left their temporary
    // folders behind; those of runs still going are theirs to remove.
    OwnedTemporaries::removeDeadLeftoversInTemporaryLocation();

    mEngine = std::make_unique<QQmlApplicationEngine>();
    setUpEngine(*mEngine);
    mEngine->load(QUrl(QStringLiteral("qrc:/main")));

    const QList<QObject*> roots = mEngine->rootObjects();
    if (roots.isEmpty() || !roots.first()) {
        qCritical() << "Cellwright: the main window \"qrc:/main\" could not be loaded; see the messages above.";
        return;
    }
    mWindowLoaded = true;
    QObject* window = roots.first();
    handOverSettings(window);
    connectWindow(window);
    if (auto* shown = qobject_cast<QQuickWindow*>(window)) {
        // Where the window was last time; owned by the window.
        new WindowPlacement(shown);
        // For whoever waits on a start (cellwright.startup.info=true in QT_LOGGING_RULES).
        // Frames are swapped on the render thread: calls may already be queued
        // when the first one ends the connection, so they share its state.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(shown, &QQuickWindow::frameSwapped, shown, [connection] {
            if (!*connection)
                return;
            QObject::disconnect(*connection);
            *connection = QMetaObject::Connection();
            qCInfo(lcStartup) << "the main window is shown";
        });
    }

    mEngine->rootContext()->setContextProperty(QStringLiteral("ffmpegFound"), isFfmpegInstalled());

    // Every picture the shared provider decodes for native callers is
    // announced to the window as imageWasImported(id); the engine's own
    // provider stays silent.
    getImageProvider()->setRequestImageDelegate(
        [](QVariant id) { V1::CW::getInstance()->emitImageImported(std::move(id)); });
}

void CellwrightApplication::selectSceneGraphBackend(std::optional<int> backend)
{
    // 0 to 9 are the values of QSGRendererInterface::GraphicsApi; anything else forces nothing.
    if (backend && *backend >= 0 && *backend <= 9)
        QQuickWindow::setSceneGraphBackend(static_cast<QSGRendererInterface::GraphicsApi>(*backend));
}

void CellwrightApplication::registerTypes()
{
    qRegisterMetaType<ImageModelv1::QImageModelItem>("Cellwright::ImageModelv1::QImageModelItem");
    qRegisterMetaType<QDeadSpace>("Cellwright::QDeadSpace");
    qRegisterMetaType<QMLUtil>("Cellwright::QMLUtil");
    qRegisterMetaType<QList<QUrl>>("QList<QUrl>");
    qmlRegisterType<TileImage>("Views", 1, 0, "Tile");
    qmlRegisterType<CheckerFill>("Views", 1, 0, "CheckerFill");
    qmlRegisterType<TileNumbers>("Views", 1, 0, "TileNumbers");
    qmlRegisterType<ProgressLog>("Views", 1, 0, "ProgressLog");
    // The document and its history; the interface's ImageTileModel.qml and
    // UndoManager.qml are these, with the window's error channel.
    qmlRegisterType<ImageTileModel>("Cellwright.Document", 1, 0, "ImageTileModel");
    qmlRegisterType<ScriptUndoManager>("Cellwright.Document", 1, 0, "UndoManager");
    qmlRegisterType<ImportQueue>("Cellwright.Document", 1, 0, "ImportQueue");
    qmlRegisterAnonymousType<UndoHistory>("Cellwright.Document", 1);
    // The error records of projects, for interface/projectrecords.js.
    qmlRegisterSingletonType<ProjectRecordsForScripts>(
        "Cellwright.Services", 1, 0, "ProjectRecords",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new ProjectRecordsForScripts; });
    QuickFuture::registerType<QList<QVariant>>([](const QList<QVariant>& list) { return QVariant(list); });
    QuickFuture::registerType<QVariantMap>([](const QVariantMap& map) { return QVariant(map); });
}

void CellwrightApplication::setUpEngine(QQmlEngine& engine)
{
    installPluralForms();
    // The engine owns this instance; native callers use the shared one.
    engine.addImageProvider(QStringLiteral("cwImageProvider"), new ImageProvider());

    QQmlContext* context = engine.rootContext();
    context->setContextProperty(QStringLiteral("debug"), false);
    context->setContextProperty(QStringLiteral("availableStyles"), mAvailableStyles);
    context->setContextProperty(QStringLiteral("trimmer"), &mTrimmer);
    context->setContextProperty(QStringLiteral("visualDebug"), false);
    context->setContextProperty(QStringLiteral("startFrameKey"), startFrameKey);
    context->setContextProperty(QStringLiteral("endFrameKey"), endFrameKey);
    context->setContextProperty(QStringLiteral("fileExtKey"), fileExtKey);
    context->setContextProperty(QStringLiteral("fileExtMovieKey"), fileExtMovieKey);
    context->setContextProperty(QStringLiteral("saveFolderPathKey"), saveFolderPathKey);
    context->setContextProperty(QStringLiteral("frameNameKey"), frameNameKey);
    context->setContextProperty(QStringLiteral("frameRectKey"), frameRectKey);
    context->setContextProperty(QStringLiteral("numberWidthKey"), numberWidthKey);
    context->setContextProperty(QStringLiteral("saveFileDialogFormats"), saveFileDialogFormats);
    context->setContextProperty(QStringLiteral("saveFileDialogFormatsExt"), saveFileDialogFormatsExt);
    context->setContextProperty(QStringLiteral("saveFileDialogFormatsAllSupported"),
                                saveFileDialogFormatsAllSupported);
    context->setContextProperty(QStringLiteral("importFileDialogFormats"), importFileDialogFormats);
    context->setContextProperty(QStringLiteral("importFileDialogFormatsExt"), importFileDialogFormatsExt);
    context->setContextProperty(QStringLiteral("importFileDialogFormatsAllSupported"),
                                importFileDialogFormatsAllSupported);
    context->setContextProperty(QStringLiteral("movieFileNameKey"), movieFileNameKey);
    context->setContextProperty(QStringLiteral("movieFPSKey"), movieFPSKey);
    context->setContextProperty(QStringLiteral("frameDurationKey"), frameDurationKey);
    context->setContextProperty(QStringLiteral("movieSavePathKey"), movieSavePathKey);
    context->setContextProperty(QStringLiteral("themeSettingsKey"), themeKey);
    context->setContextProperty(QStringLiteral("qwebchannelJS"), mWebChannelScript);
    context->setContextProperty(QStringLiteral("settingsKey"), settingsKey);
    context->setContextProperty(QStringLiteral("bitDepthKey"), bitDepthKey);
    context->setContextProperty(QStringLiteral("sheetPaddingKey"), sheetPaddingKey);
    context->setContextProperty(QStringLiteral("replaceExistingFilesKey"), replaceExistingFilesKey);
    context->setContextProperty(QStringLiteral("suggestedNameKey"), suggestedNameKey);
    context->setContextProperty(QStringLiteral("atlasDataFormatKey"), atlasDataFormatKey);
    context->setContextProperty(QStringLiteral("atlasDataFileNameKey"), atlasDataFileNameKey);
    context->setContextProperty(QStringLiteral("framesPerSecondKey"), framesPerSecondKey);
    context->setContextProperty(QStringLiteral("sheetLayoutKey"), sheetLayoutKey);
    context->setContextProperty(QStringLiteral("sheetSpacingKey"), sheetSpacingKey);
    context->setContextProperty(QStringLiteral("sheetBorderKey"), sheetBorderKey);
    context->setContextProperty(QStringLiteral("sheetExtrudeKey"), sheetExtrudeKey);
    context->setContextProperty(QStringLiteral("sheetMaxSizeKey"), sheetMaxSizeKey);
    context->setContextProperty(QStringLiteral("sheetRotateKey"), sheetRotateKey);
    context->setContextProperty(QStringLiteral("sheetDedupeKey"), sheetDedupeKey);
    context->setContextProperty(QStringLiteral("sheetPowerOfTwoKey"), sheetPowerOfTwoKey);
    context->setContextProperty(QStringLiteral("darkMode"), mDarkMode);
    context->setContextProperty(QStringLiteral("defaultStyle"), defaultStyle);
    context->setContextProperty(QStringLiteral("osVersionName"), QSysInfo::productVersion());
    context->setContextProperty(QStringLiteral("buildVersion"), getBuldNumber());
    context->setContextProperty(QStringLiteral("CW"), V1::CW::getInstance());
    // A project named on the command line ("cellwright walk.cellwright") is
    // opened once the window is up, else the pictures named there are
    // imported; Qt has taken its own options out already.
    const StartupFiles startup = startupFiles(mArguments);
    QVariantList startupPictures;
    for (const QUrl& picture : startup.pictures)
        startupPictures.append(picture);
    context->setContextProperty(QStringLiteral("startupProjectFile"),
                                startup.project.isEmpty() ? QString() : startup.project.toString());
    context->setContextProperty(QStringLiteral("startupPictureFiles"), startupPictures);
}

QObject* CellwrightApplication::findSettingsElement(QObject* window)
{
    if (!window)
        return nullptr;
    auto* content = window->property("contentItem").value<QQuickItem*>();
    if (!content)
        return nullptr;
    return content->findChild<QObject*>(QStringLiteral("mainSettings"), Qt::FindDirectChildrenOnly);
}

void CellwrightApplication::handOverSettings(QObject* window)
{
    if (QObject* settings = findSettingsElement(window)) {
        V1::CW::getInstance()->setSettings(settings);
    } else {
        reportError(QObject::tr("Could Not Find Settings Object"), QObject::tr("No Settings Will be saved or loaded"));
    }
}

void CellwrightApplication::connectWindow(QObject* window)
{
    V1::CW* cw = V1::CW::getInstance();

    QObject::connect(window, SIGNAL(exportAsFile(QVariant)), &mExporter, SLOT(processAsFiles(QVariant)));
    QObject::connect(window, SIGNAL(exportAsSheet(QVariant)), &mExporter, SLOT(processAsSheet(QVariant)));
    QObject::connect(window, SIGNAL(exportAsMovie(QVariant)), &mExporter, SLOT(processAsMovie(QVariant)));
    QObject::connect(&mExporter, SIGNAL(exportFinished(QVariant)), window, SIGNAL(exportFinished(QVariant)));
    QObject::connect(cw, SIGNAL(postError(QVariant)), window, SIGNAL(errorEmitted(QVariant)));
    QObject::connect(cw, SIGNAL(imageImported(QVariant)), window, SIGNAL(imageWasImported(QVariant)));
    QObject::connect(cw, SIGNAL(logInfo(QVariant)), window, SIGNAL(logInfoEmitted(QVariant)));
    QObject::connect(cw, SIGNAL(progressDetails(QVariant)), window, SIGNAL(progressDetails(QVariant)));
    QObject::connect(cw, SIGNAL(progressValue(QVariant)), window, SIGNAL(progressValue(QVariant)));
    QObject::connect(cw, SIGNAL(progressFinished()), window, SIGNAL(progressFinished()));
    QObject::connect(cw, SIGNAL(progressStatus(QVariant)), window, SIGNAL(progressStatus(QVariant)));
}

int setupUpdateFunction()
{
    return 0;
}

} // namespace Cellwright
