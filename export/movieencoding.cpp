#include "export/movieencoding.h"

#include "core/errorreporting.h"
#include "core/programhost.h"
#include "export/exportsteps.h"
#include "export/movieoutput.h"
#include "formats/ffmpegoutput.h"

#include <cstring>
#include <utility>

#include <unistd.h>

namespace Cellwright {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

MovieEncoding::MovieEncoding(std::vector<Run> runs, std::unique_ptr<MovieOutput> output,
                             std::unique_ptr<QTemporaryDir> scratch, QObject* parent)
    : QObject(parent), mRuns(std::move(runs)), mOutput(std::move(output)), mScratch(std::move(scratch))
{
    mPoll.setInterval(100);
    connect(&mPoll, &QTimer::timeout, this, &MovieEncoding::forwardOutput);
    connect(&mEncoder, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &MovieEncoding::runEnded);
    connect(&mEncoder, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A run that never started does not finish: its end is told here.
        if (error == QProcess::FailedToStart) {
            mFailedToStart = true;
            QMetaObject::invokeMethod(this, &MovieEncoding::runEnded, Qt::QueuedConnection);
        }
    });
}

MovieEncoding::~MovieEncoding()
{
    // Nothing is reported from here on.
    mEncoder.disconnect(this);
    mPoll.stop();
    if (mEncoder.state() != QProcess::NotRunning) {
        mEncoder.kill();
        mEncoder.waitForFinished(3000);
    }
    // With ffmpeg gone the stream's writes fail at once.
    mStream.reset();
    if (mPipe >= 0)
        ::close(mPipe);
    // The unfinished movie goes; the file it would have replaced stays.
    mOutput.reset();
}

void MovieEncoding::start()
{
    startRun();
}

void MovieEncoding::feed(MovieStream::Frames frames, MovieTiming timing)
{
    mFrames = std::move(frames);
    mTiming = std::move(timing);
    if (mEnded)
        return;
    mPoll.start();
    startStream();
}

void MovieEncoding::startRun()
{
    const Run& run = mRuns[mRun];
    FfmpegLaunch::prepare(mEncoder, run.arguments, run.access);
    qCDebug(lcExport) << "movie run" << mRun + 1 << "of" << mRuns.size() << run.arguments;
    mFailedToStart = false;
    mRunEnding = false;
    mErrors.clear();
    const int pipe = mEncoder.startWithInputPipe();
    if (pipe < 0) {
        const QString reason = systemReason(errno);
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                finish(tr("ffmpeg could not be started to make ") + mOutput->targetPath() + QStringLiteral(": ") +
                       reason);
            },
            Qt::QueuedConnection);
        return;
    }
    mPipe = pipe;
    if (mFrames)
        startStream();
}

void MovieEncoding::startStream()
{
    if (mPipe < 0)
        return;
    const int runNumber = int(mRun);
    mStream = std::make_unique<MovieStream>(*mFrames, *mTiming, std::exchange(mPipe, -1), [this, runNumber] {
        QMetaObject::invokeMethod(
            this, [this, runNumber] { streamEnded(runNumber); }, Qt::QueuedConnection);
    });
}

void MovieEncoding::forwardOutput()
{
    const QString output = FfmpegOutput::text(mEncoder.readAllStandardOutput());
    const QString errors = FfmpegOutput::text(mEncoder.readAllStandardError());
    mErrors += errors;
    const QString shown = FfmpegOutput::readable(output + errors);
    if (!shown.isEmpty())
        reportProgressDetails(shown);
}

void MovieEncoding::streamEnded(int run)
{
    if (mEnded || run != int(mRun) || !mStream)
        return;
    const MovieStream::Outcome outcome = mStream->outcome();
    // Without every frame the run can only make a movie that is not the
    // document's: it is ended here. A stream cut short by the encoder
    // leaves the encoder to end (and say why) by itself.
    const bool ourProblem = !outcome.unreadable.empty() || outcome.unmadeFrame >= 0;
    if (ourProblem && mEncoder.state() != QProcess::NotRunning)
        mEncoder.kill();
}

QString MovieEncoding::runProblem(const MovieStream::Outcome& stream) const
{
    const QString target = mOutput->targetPath();
    if (const std::optional<QString> notStarted = FfmpegLaunch::startFailure(mEncoder, mFailedToStart, mErrors))
        return tr("ffmpeg could not be started to make ") + target + QStringLiteral(": ") +
               FfmpegOutput::notStarted(*notStarted);
    if (stream.unmadeFrame >= 0)
        return tr("The movie's frames could not be written for ") + target + QStringLiteral(": ") +
               tr("no memory could be had for the pixels of frame %1").arg(stream.unmadeFrame) +
               (stream.unmadeError ? QStringLiteral(" (") + systemReason(stream.unmadeError) + QStringLiteral(")")
                                   : QString());
    const Run& run = mRuns[mRun];
    if (mEncoder.exitStatus() != QProcess::NormalExit || mEncoder.exitCode() != 0) {
        // ffmpeg names the files it writes: the hidden one beside the
        // user's, or the palette in the program's temporary folder.
        const bool crashed = mEncoder.exitStatus() == QProcess::CrashExit;
        if (run.makesPalette)
            return tr("ffmpeg could not make the palette of ") + target + QStringLiteral(":\n") +
                   FfmpegOutput::failure(mErrors, crashed, mEncoder.exitCode(), mScratch ? mScratch->path() : QString(),
                                         tr("the temporary folder"));
        return tr("ffmpeg could not make ") + target + QStringLiteral(":\n") +
               FfmpegOutput::failure(mErrors, crashed, mEncoder.exitCode(), mOutput->temporaryPath(), target);
    }
    if (!stream.complete)
        return tr("ffmpeg could not make ") + target + QStringLiteral(":\n") +
               tr("it stopped reading the frames before the last one") +
               (stream.writeError ? QStringLiteral(" (") + systemReason(stream.writeError) + QStringLiteral(")")
                                  : QString());
    return {};
}

void MovieEncoding::runEnded()
{
    // A run that failed to start may tell so twice (the error, then the state).
    if (mEnded || mRunEnding)
        return;
    mRunEnding = true;
    qCDebug(lcExport) << "movie run" << mRun + 1 << "ended";
    forwardOutput();
    MovieStream::Outcome stream;
    if (mStream) {
        mStream->stop();
        stream = mStream->outcome();
        mStream.reset();
    }
    if (mPipe >= 0)
        ::close(std::exchange(mPipe, -1));
    // What reading the pictures reported comes first, once: a second run
    // reads the same pictures again.
    const bool ourProblem = !stream.unreadable.empty() || stream.unmadeFrame >= 0;
    if (mRun == 0 || ourProblem)
        postErrorRecords(stream.records);
    if (!stream.unreadable.empty() && !FfmpegLaunch::startFailure(mEncoder, mFailedToStart, mErrors)) {
        // As the other exports say it, after the record of each such frame.
        ExportSteps::reportNothingSaved(tr("Export Movie"), stream.unreadable);
        finish(QString(), true);
        return;
    }
    const QString problem = runProblem(stream);
    if (problem.isEmpty() && mRun + 1 < mRuns.size()) {
        ++mRun;
        startRun();
        return;
    }
    finish(problem);
}

void MovieEncoding::finish(QString problem, bool reported)
{
    if (mEnded)
        return;
    mEnded = true;
    mPoll.stop();
    if (!reported && problem.isEmpty() && !mOutput->commit())
        problem = tr("The movie could not be written to ") + mOutput->targetPath() + QStringLiteral(": ") +
                  mOutput->failureReason();
    const bool made = !reported && problem.isEmpty();
    if (!made)
        mOutput->discard();
    qCDebug(lcExport) << "movie" << mOutput->targetPath() << (made ? "made" : "not made");
    Q_EMIT ended(made, problem);
}

} // namespace Cellwright
