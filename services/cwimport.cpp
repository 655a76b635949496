// Breaking animated files and movies into frame files with ffmpeg, one file
// per step on the interface thread.
#include "services/cw.h"

#include "core/limits.h"
#include "formats/ffmpegconverter.h"
#include "formats/ffmpeglaunch.h"
#include "formats/ffmpegoutput.h"
#include "formats/inputfile.h"
#include "formats/unreadablepicture.h"
#include "platform/ownedtemporaries.h"
#include "platform/temporaryorigins.h"
#include "services/frameextraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

Q_LOGGING_CATEGORY(lcImport, "cellwright.import", QtWarningMsg)

namespace Cellwright::V1 {

namespace {

// Whether the file system that holds `folder` has no room left for a file:
// no block or no file entry free.
bool isFull(const QString& folder)
{
    struct statvfs status = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &status) != 0)
        return false;
    return status.f_bavail == 0 || (status.f_files > 0 && status.f_favail == 0);
}

} // namespace

bool CW::isAnimationFileType(QUrl filePath)
{
    return FFmpegConverter::isFileTypeSupported(QFileInfo(filePath.path(QUrl::FullyDecoded)).suffix().toLower());
}

void CW::ensureImportMachinery()
{
    if (mImportTimer)
        return;
    mImportTimer = new QTimer(this);
    mImportTimer->setSingleShot(true);
    mImportTimer->setInterval(0);
    connect(mImportTimer, &QTimer::timeout, this, &CW::importStep);
    mConversionProcess = new QProcess(this);
    // No finished() follows a failed start.
    connect(mConversionProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            mConversionFailedToStart = true;
            continueImport();
        }
    });
    connect(mConversionProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &CW::continueImport);
    connect(mConversionProcess, &QProcess::readyReadStandardOutput, this, &CW::readConversionOutput);
    connect(mConversionProcess, &QProcess::readyReadStandardError, this, &CW::readConversionOutput);
}

bool CW::importRunning() const
{
    return mImportFuture && !mImportFuture->isFinished() && !mImportFuture->isCanceled();
}

void CW::continueImport()
{
    if (importRunning())
        mImportTimer->start();
}

void CW::readConversionOutput()
{
    if (!importRunning())
        return;
    const QString output = FfmpegOutput::text(mConversionProcess->readAllStandardOutput());
    const QString errors = FfmpegOutput::text(mConversionProcess->readAllStandardError());
    mConversionErrors += errors;
    const QString text = FfmpegOutput::readable(output + errors);
    if (!text.isEmpty()) {
        qCDebug(lcImport) << text;
        reportImportProgress(text);
    }
}

QFuture<QList<QVariant>> CW::getFramesOfAnimations(QList<QUrl> animationsUrls)
{
    if (importRunning()) {
        // One import at a time: a request while one runs is refused at once.
        QFutureInterface<QList<QVariant>> refused;
        refused.reportStarted();
        refused.reportCanceled();
        refused.reportFinished();
        return refused.future();
    }
    ensureImportMachinery();
    mImportFuture = std::make_unique<QFutureInterface<QList<QVariant>>>();
    mImportFolders.push_back(std::make_unique<QTemporaryDir>(OwnedTemporaries::locationTemplate()));
    mPendingFiles = animationsUrls;
    mRequestedCount = animationsUrls.size();
    mImportResults.clear();
    mConversionStarted = false;
    mCurrentFolder.clear();
    mExtractedNames.clear();
    mImportTimer->start();
    return mImportFuture->future();
}

void CW::cancelImport()
{
    // A finished import's folder may still hold frames the document shows.
    const bool running = importRunning();
    if (mConversionProcess && mConversionProcess->state() != QProcess::NotRunning) {
        mConversionProcess->kill();
        mConversionProcess->waitForFinished(2000);
    }
    if (mImportTimer)
        mImportTimer->stop();
    if (mImportFuture)
        mImportFuture->cancel();
    if (running && !mImportFolders.empty())
        mImportFolders.pop_back(); // removes the folder and every frame in it
}

void CW::reportImportProgress(const QString& text)
{
    const int value = mRequestedCount > 0 ? 100 * (mImportResults.size() / mRequestedCount) : 100;
    mImportFuture->setProgressValueAndText(value, text);
    Q_EMIT progressDetails(text);
}

void CW::importStep()
{
    mImportFuture->reportStarted();

    // ffmpeg's end brings the next step.
    if (mConversionProcess->state() != QProcess::NotRunning)
        return;

    if (mConversionStarted) {
        mConversionErrors += FfmpegOutput::text(mConversionProcess->readAllStandardError());
        const std::optional<QString> notStarted =
            FfmpegLaunch::startFailure(*mConversionProcess, mConversionFailedToStart, mConversionErrors);
        if (notStarted) {
            failImport(tr("ffmpeg could not be started: %1").arg(FfmpegOutput::notStarted(*notStarted)));
        } else if (mConversionProcess->exitStatus() == QProcess::NormalExit && mConversionProcess->exitCode() == 0) {
            collectConvertedFrames();
            if (mPendingFiles.isEmpty())
                finishImport();
            else
                continueImport();
        } else {
            failImport(conversionFailure());
        }
        return;
    }

    if (mPendingFiles.isEmpty()) {
        finishImport();
        return;
    }

    mCurrentFolder = mImportFolders.empty() || !mImportFolders.back()->isValid() ? QString()
                                                                                  : mImportFolders.back()->path();
    // Stills need no conversion: every still up to the next animated file is
    // taken in this one step, and reported in one line each of one report. One
    // still per tick would make a thousand stills wait for a thousand repaints
    // of the progress dialog.
    QStringList stills;
    while (!mPendingFiles.isEmpty() && !isAnimationFileType(mPendingFiles.first())) {
        const QString still = mPendingFiles.takeFirst().toString();
        mImportResults.append(still);
        stills.append(still);
    }
    if (!stills.isEmpty()) {
        reportImportProgress(stills.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        continueImport();
        return;
    }
    startConversion(mPendingFiles.takeFirst());
}

void CW::startConversion(const QUrl& url)
{
    const QString local = url.toLocalFile();
    mConversionSource = local;
    // ffmpeg opens its input as it is told and would wait for ever on a named
    // pipe or a terminal, and read a device without end: only a regular file
    // goes to it. The others are told about, and the import goes on.
    {
        const InputFile input(local);
        if (!input.isOpen()) {
            emitError(importError(refusedPictureReason(local, input)));
            continueImport();
            return;
        }
    }
    mConversionName = FrameExtraction::frameStem(QFileInfo(local).fileName());
    mConversionFolder = mCurrentFolder;
    // Animations whose frames would carry the same names go to folders of their own.
    if (mExtractedNames.contains(mConversionName)) {
        mConversionFolder = mCurrentFolder + QStringLiteral("/") + QString::number(mExtractedNames.size());
        QDir().mkpath(mConversionFolder);
    }
    mExtractedNames.insert(mConversionName);
    if (mCurrentFolder.isEmpty()) {
        failImport(tr("Could not make a folder for the frames in ") + QDir::toNativeSeparators(QDir::tempPath()));
        return;
    }

    // One frame past the limit tells whether there were more.
    const QStringList arguments =
        FrameExtraction::arguments(local, FFmpegConverter::demuxerFor(QFileInfo(local).suffix()), mConversionFolder,
                                   mConversionName, Limits::framesPerAnimation + 1);
    // ffmpeg may read the animation and write into the frames' folder, nothing else of the user's.
    FfmpegLaunch::prepare(*mConversionProcess, arguments, {{local}, {mConversionFolder}});
    qCDebug(lcImport) << "ffmpeg" << arguments;
    mConversionFailedToStart = false;
    mConversionErrors.clear();
    mConversionProcess->start(QIODevice::ReadWrite);
    // Nothing is ever written to ffmpeg: an open input could leave it waiting on a question.
    mConversionProcess->closeWriteChannel();
    mConversionStarted = true;
}

void CW::collectConvertedFrames()
{
    QStringList frames = FrameExtraction::framesIn(mConversionFolder, mConversionName);
    const bool framesLeftOut = frames.size() > Limits::framesPerAnimation;
    while (frames.size() > Limits::framesPerAnimation)
        QFile::remove(mConversionFolder + QDir::separator() + frames.takeLast());
    if (framesLeftOut) {
        emitError({{QStringLiteral("title"), tr("Import Movie Error")},
                   {QStringLiteral("description"),
                    tr("Only the first %1 frames of %2 were imported: the program takes at most %1 frames from one "
                       "animation or movie.")
                        .arg(Limits::framesPerAnimation)
                        .arg(QDir::toNativeSeparators(mConversionSource))}});
    }
    for (int i = 0; i < frames.size(); ++i) {
        const QString path = mConversionFolder + QDir::separator() + frames.at(i);
        TemporaryOrigins::rememberFrame(path, mConversionSource, i + 1);
        mImportResults.append(QUrl::fromLocalFile(path).toString());
    }
    mConversionStarted = false;
    // The import goes on with the other files, but this one must not vanish unnoticed.
    if (frames.isEmpty())
        emitError(importError(tr("ffmpeg found no frames in it")));
}

void CW::finishImport()
{
    mImportTimer->stop();
    replaceWithMainTempDirectory(mImportResults);
    mImportFuture->reportResult(mImportResults);
    mImportFuture->reportFinished();
}

QString CW::conversionFailure() const
{
    // ffmpeg tells a full disk in words of its own ("Input/output error" when
    // no file can be made): the reason is told plainly, with the folder.
    const QString temporaryFolder = QFileInfo(mCurrentFolder).absolutePath();
    if (isFull(mConversionFolder) || mConversionErrors.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        return tr("No space is left on the device of the temporary folder %1: its frames could not be written there.")
            .arg(QDir::toNativeSeparators(temporaryFolder));
    return FfmpegOutput::failure(mConversionErrors, mConversionProcess->exitStatus() == QProcess::CrashExit,
                                 mConversionProcess->exitCode());
}

void CW::failImport(const QString& reason)
{
    mImportTimer->stop();
    mConversionStarted = false;
    mImportResults.clear();
    // Nothing of this import is used: its frames go now, not at exit, and give
    // back the room they took.
    if (!mImportFolders.empty())
        mImportFolders.pop_back();
    mImportFuture->reportResult(mImportResults);
    mImportFuture->reportFinished();
    emitError(importError(reason));
}

QVariantMap CW::importError(const QString& reason) const
{
    // The user's file, not the folder the frames were going to.
    return QVariantMap{{QStringLiteral("title"), tr("Import Movie Error")},
                       {QStringLiteral("description"), tr("Could not import") + QStringLiteral(" ") +
                                                           QDir::toNativeSeparators(mConversionSource) +
                                                           QStringLiteral("\n") + reason}};
}

} // namespace Cellwright::V1
