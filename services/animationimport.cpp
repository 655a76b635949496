#include "services/animationimport.h"

#include "core/errorreporting.h"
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
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

Q_LOGGING_CATEGORY(lcImport, "cellwright.import", QtWarningMsg)

namespace Cellwright {

namespace {

// Files in temporary locations are anyone's: what is read from them is
// opened without waiting, and only when it is a regular file (a named pipe
// there would hold the interface for ever).
bool sameContent(const QString& source, const QString& copy)
{
    QFile a, b(copy);
    InputFile input(source);
    if (input.size() != b.size() || !input.handTo(a) || !b.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunk = 1 << 16;
    while (!a.atEnd()) {
        if (a.read(chunk) != b.read(chunk))
            return false;
    }
    return true;
}

// Copies the regular file `source` to the new file `target`.
bool copyRegularFile(const QString& source, const QString& target)
{
    QFile from, to(target);
    InputFile input(source);
    if (!input.handTo(from) || !to.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    constexpr qint64 chunk = 1 << 16;
    while (!from.atEnd()) {
        const QByteArray bytes = from.read(chunk);
        if (bytes.isEmpty() || to.write(bytes) != bytes.size()) {
            to.remove();
            return false;
        }
    }
    if (!to.flush()) {
        to.remove();
        return false;
    }
    return true;
}

// A path in `folder` for a copy of `source`: its own name when that is free
// or already holds the same bytes, else "name-2.ext", "name-3.ext", ...
// A taken name never stands for different content.
QString copyTargetFor(const QString& source, const QString& folder)
{
    const QFileInfo info(source);
    const QString suffix = info.completeSuffix();
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? info.fileName()
                                    : info.baseName() + QStringLiteral("-%1").arg(n) +
                                          (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
        const QString candidate = folder + QDir::separator() + name;
        if (!QFileInfo::exists(candidate) || sameContent(source, candidate))
            return candidate;
    }
}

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

AnimationImport::AnimationImport(QObject* parent) : QObject(parent) {}

AnimationImport::~AnimationImport() = default;

bool AnimationImport::isAnimation(const QUrl& file)
{
    return FFmpegConverter::isFileTypeSupported(QFileInfo(file.path(QUrl::FullyDecoded)).suffix().toLower());
}

void AnimationImport::ensureImportMachinery()
{
    if (mImportTimer)
        return;
    mImportTimer = new QTimer(this);
    mImportTimer->setSingleShot(true);
    mImportTimer->setInterval(0);
    connect(mImportTimer, &QTimer::timeout, this, &AnimationImport::importStep);
    mConversionProcess = new QProcess(this);
    // No finished() follows a failed start.
    connect(mConversionProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            mConversionFailedToStart = true;
            continueImport();
        }
    });
    connect(mConversionProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &AnimationImport::continueImport);
    connect(mConversionProcess, &QProcess::readyReadStandardOutput, this, &AnimationImport::readConversionOutput);
    connect(mConversionProcess, &QProcess::readyReadStandardError, this, &AnimationImport::readConversionOutput);
}

bool AnimationImport::importRunning() const
{
    return mImportFuture && !mImportFuture->isFinished() && !mImportFuture->isCanceled();
}

void AnimationImport::continueImport()
{
    if (importRunning())
        mImportTimer->start();
}

void AnimationImport::readConversionOutput()
{
    if (!importRunning())
        return;
    // The standard output lists the packets' times (FrameExtraction::arguments).
    mConversionListing += mConversionProcess->readAllStandardOutput();
    const QString errors = FfmpegOutput::text(mConversionProcess->readAllStandardError());
    mConversionErrors += errors;
    const QString text = FfmpegOutput::readable(errors);
    if (!text.isEmpty()) {
        qCDebug(lcImport) << text;
        reportImportProgress(text);
    }
}

QFuture<QList<QVariant>> AnimationImport::framesOf(const QList<QUrl>& files)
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
    mPendingFiles = files;
    mRequestedCount = files.size();
    mImportResults.clear();
    mConversionStarted = false;
    mCurrentFolder.clear();
    mExtractedNames.clear();
    mImportTimer->start();
    return mImportFuture->future();
}

void AnimationImport::cancel()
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

void AnimationImport::reportImportProgress(const QString& text)
{
    const int value = mRequestedCount > 0 ? 100 * (mImportResults.size() / mRequestedCount) : 100;
    mImportFuture->setProgressValueAndText(value, text);
    Q_EMIT progressDetails(text);
}

void AnimationImport::importStep()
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

    mCurrentFolder =
        mImportFolders.empty() || !mImportFolders.back()->isValid() ? QString() : mImportFolders.back()->path();
    // Stills need no conversion: every still up to the next animated file is
    // taken in this one step, and reported in one line each of one report. One
    // still per tick would make a thousand stills wait for a thousand repaints
    // of the progress dialog.
    QStringList stills;
    while (!mPendingFiles.isEmpty() && !isAnimation(mPendingFiles.first())) {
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

void AnimationImport::startConversion(const QUrl& url)
{
    const QString local = url.toLocalFile();
    mConversionSource = local;
    // ffmpeg opens its input as it is told and would wait for ever on a named
    // pipe or a terminal, and read a device without end: only a regular file
    // goes to it. The others are told about, and the import goes on.
    {
        const InputFile input(local);
        if (!input.isOpen()) {
            postErrorRecords({importError(refusedPictureReason(local, input))});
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
    mConversionListing.clear();
    mConversionProcess->start(QIODevice::ReadWrite);
    // Nothing is ever written to ffmpeg: an open input could leave it waiting on a question.
    mConversionProcess->closeWriteChannel();
    mConversionStarted = true;
}

void AnimationImport::collectConvertedFrames()
{
    QStringList frames = FrameExtraction::framesIn(mConversionFolder, mConversionName);
    const bool framesLeftOut = frames.size() > Limits::framesPerAnimation;
    while (frames.size() > Limits::framesPerAnimation)
        QFile::remove(mConversionFolder + QDir::separator() + frames.takeLast());
    if (framesLeftOut) {
        reportError(tr("Import Movie Error"),
                    tr("Only the first %1 frames of %2 were imported: the program takes at most %1 frames from one "
                       "animation or movie.")
                        .arg(Limits::framesPerAnimation)
                        .arg(QDir::toNativeSeparators(mConversionSource)));
    }
    mConversionListing += mConversionProcess->readAllStandardOutput();
    const std::vector<int> durations = FrameExtraction::durationsOf(mConversionListing, frames.size());
    mConversionListing.clear();
    for (int i = 0; i < frames.size(); ++i) {
        const QString path = mConversionFolder + QDir::separator() + frames.at(i);
        TemporaryOrigins::rememberFrame(path, mConversionSource, i + 1, durations[size_t(i)]);
        mImportResults.append(QUrl::fromLocalFile(path).toString());
    }
    mConversionStarted = false;
    // The import goes on with the other files, but this one must not vanish unnoticed.
    if (frames.isEmpty())
        postErrorRecords({importError(tr("ffmpeg found no frames in it"))});
}

void AnimationImport::finishImport()
{
    mImportTimer->stop();
    moveIntoMainFolder(mImportResults);
    mImportFuture->reportResult(mImportResults);
    mImportFuture->reportFinished();
}

QString AnimationImport::conversionFailure() const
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

void AnimationImport::failImport(const QString& reason)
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
    postErrorRecords({importError(reason)});
}

QVariantMap AnimationImport::importError(const QString& reason) const
{
    // The user's file, not the folder the frames were going to.
    return QVariantMap{{QStringLiteral("title"), tr("Import Movie Error")},
                       {QStringLiteral("description"), tr("Could not import") + QStringLiteral(" ") +
                                                           QDir::toNativeSeparators(mConversionSource) +
                                                           QStringLiteral("\n") + reason}};
}

QString AnimationImport::mainTemporaryFolder()
{
    static QTemporaryDir mainFolder(OwnedTemporaries::locationTemplate());
    return mainFolder.isValid() ? mainFolder.path() : QString();
}

bool AnimationImport::isInTemporaryLocation(const QUrl& file)
{
    const QString decoded = file.path(QUrl::FullyDecoded);
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::TempLocation);
    return std::any_of(locations.begin(), locations.end(),
                       [&](const QString& location) { return decoded.startsWith(location); });
}

void AnimationImport::moveIntoMainFolder(QList<QVariant>& urls)
{
    const QString folder = mainTemporaryFolder();
    if (folder.isEmpty())
        return; // No folder of our own: the files stay where they are.
    const auto extractedHere = [this](const QString& path) {
        return std::any_of(mImportFolders.begin(), mImportFolders.end(), [&](const auto& importFolder) {
            return importFolder->isValid() && path.startsWith(importFolder->path() + QLatin1Char('/'));
        });
    };
    for (QVariant& element : urls) {
        const QUrl url(element.toString());
        if (!isInTemporaryLocation(url))
            continue;
        const QString source = url.path(QUrl::FullyDecoded);
        if (!mCopyTemporaryInputs && !extractedHere(source))
            continue;
        const QString target = copyTargetFor(source, folder);
        // Frames this program extracted are its own and move; anything else
        // in a temporary location is copied, as its owner may change it.
        const bool placed = QFileInfo::exists(target) ||
                            (extractedHere(source) ? QFile::rename(source, target) : copyRegularFile(source, target));
        if (placed) {
            // Messages about the file name what it came from, not this folder.
            TemporaryOrigins::rememberCopy(target, source);
            element = QUrl::fromLocalFile(target).toString();
        }
    }
}

} // namespace Cellwright
