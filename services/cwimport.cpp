// Breaking animated files and movies into frame files with ffmpeg, one file
// per timer tick on the interface thread.
#include "services/cw.h"

#include "formats/ffmpegconverter.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

Q_LOGGING_CATEGORY(lcImport, "cellwright.import", QtWarningMsg)

namespace Cellwright::V1 {

namespace {

// Process output as text: UTF-8 up to the first NUL byte.
QString processText(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

// Frame files ordered by their number, so frame 1000 follows frame 999.
void sortByFrameNumber(QStringList& names)
{
    static const QRegularExpression number(QStringLiteral("-frame(\\d+)\\.png$"));
    auto frameNumber = [](const QString& name) {
        const QRegularExpressionMatch match = number.match(name);
        return match.hasMatch() ? match.captured(1).toULongLong() : 0ULL;
    };
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const auto na = frameNumber(a), nb = frameNumber(b);
        return na != nb ? na < nb : a < b;
    });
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
    mImportTimer->setInterval(1);
    connect(mImportTimer, &QTimer::timeout, this, &CW::importStep);
    mConversionProcess = new QProcess(this);
    connect(mConversionProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            mConversionFailedToStart = true;
    });
}

QFuture<QList<QVariant>> CW::getFramesOfAnimations(QList<QUrl> animationsUrls)
{
    if (mImportFuture && !mImportFuture->isFinished() && !mImportFuture->isCanceled()) {
        // One import at a time: a request while one runs is refused at once.
        QFutureInterface<QList<QVariant>> refused;
        refused.reportStarted();
        refused.reportCanceled();
        refused.reportFinished();
        return refused.future();
    }
    ensureImportMachinery();
    mImportFuture = std::make_unique<QFutureInterface<QList<QVariant>>>();
    mImportFolders.push_back(std::make_unique<QTemporaryDir>());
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
    if (mConversionProcess && mConversionProcess->state() != QProcess::NotRunning) {
        mConversionProcess->kill();
        mConversionProcess->waitForFinished(2000);
    }
    if (mImportTimer)
        mImportTimer->stop();
    if (mImportFuture)
        mImportFuture->cancel();
    if (!mImportFolders.empty())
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

    if (mConversionProcess->state() == QProcess::Starting)
        return;

    if (mConversionProcess->state() == QProcess::Running) {
        const QByteArray output = mConversionProcess->readAllStandardOutput();
        const QString text = processText(output + mConversionProcess->readAllStandardError());
        if (!text.isEmpty()) {
            qCDebug(lcImport) << text;
            reportImportProgress(text);
        }
        return;
    }

    if (mConversionStarted) {
        if (mConversionFailedToStart) {
            failImport(tr("ffmpeg could not be started: %1").arg(mConversionProcess->errorString()));
        } else if (mConversionProcess->exitStatus() == QProcess::NormalExit && mConversionProcess->exitCode() == 0) {
            collectConvertedFrames();
            if (mPendingFiles.isEmpty())
                finishImport();
        } else {
            failImport(processText(mConversionProcess->readAllStandardError()));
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
        return;
    }
    startConversion(mPendingFiles.takeFirst());
}

void CW::startConversion(const QUrl& url)
{
    const QString local = url.toLocalFile();
    mConversionName = QFileInfo(local).fileName();
    mConversionFolder = mCurrentFolder;
    if (mExtractedNames.contains(mConversionName)) {
        mConversionFolder = mCurrentFolder + QStringLiteral("/") + QString::number(mExtractedNames.size());
        QDir().mkpath(mConversionFolder);
    }
    mExtractedNames.insert(mConversionName);

    // ffmpeg reads "%" in the output name as a pattern; "%%" is a plain percent sign.
    QString outputName = mConversionName;
    outputName.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const QString demuxer = FFmpegConverter::demuxerFor(QFileInfo(local).suffix());
    const QStringList arguments{
        QStringLiteral("-nostdin"),
        QStringLiteral("-f"),
        demuxer,
        QStringLiteral("-i"),
        QDir::toNativeSeparators(local),
        // One picture per decoded frame: the default constant-rate output
        // repeats frames of some animations (two GIF frames become eight).
        QStringLiteral("-fps_mode"),
        QStringLiteral("passthrough"),
        QStringLiteral("-f"),
        QStringLiteral("image2"),
        QDir::toNativeSeparators(mConversionFolder + QDir::separator() + outputName + QStringLiteral("-frame%03d.png")),
    };

    mConversionProcess->setProgram(QStringLiteral("ffmpeg"));
    mConversionProcess->setWorkingDirectory(getBinaryPath());
    mConversionProcess->setArguments(arguments);
    qCDebug(lcImport) << "ffmpeg in" << getBinaryPath() << arguments;
    mConversionFailedToStart = false;
    mConversionProcess->start(QIODevice::ReadWrite);
    // Nothing is ever written to ffmpeg: an open input could leave it waiting on a question.
    mConversionProcess->closeWriteChannel();
    mConversionStarted = true;
}

void CW::collectConvertedFrames()
{
    QDir folder(mConversionFolder);
    QStringList frames = folder.entryList({mConversionName + QStringLiteral("-frame*")}, QDir::Files);
    // Name filters treat [ ] ? * in the file name as wildcards: keep exact prefixes only.
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [&](const QString& name) {
                                    return !name.startsWith(mConversionName + QStringLiteral("-frame"));
                                }),
                 frames.end());
    sortByFrameNumber(frames);
    for (const QString& frame : frames)
        mImportResults.append(QUrl::fromLocalFile(mConversionFolder + QDir::separator() + frame).toString());
    mConversionStarted = false;
}

void CW::finishImport()
{
    mImportTimer->stop();
    replaceWithMainTempDirectory(mImportResults);
    mImportFuture->reportResult(mImportResults);
    mImportFuture->reportFinished();
}

void CW::failImport(const QString& reason)
{
    mImportTimer->stop();
    mConversionStarted = false;
    mImportResults.clear();
    mImportFuture->reportResult(mImportResults);
    mImportFuture->reportFinished();
    emitError(QVariantMap{{QStringLiteral("title"), tr("Import Movie Error")},
                          {QStringLiteral("description"),
                           tr("Could not import") + mCurrentFolder + QStringLiteral("\n") + reason}});
}

} // namespace Cellwright::V1
