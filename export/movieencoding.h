#pragma once

#include "export/encoderprocess.h"
#include "export/moviestream.h"
#include "formats/ffmpeglaunch.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace Cellwright {

class MovieOutput;

// One movie export's ffmpeg runs, each fed the frames' pictures through its
// standard input by a MovieStream: usually one run, two for a large GIF (its
// palette first). The first run may start before the pictures are known
// (ffmpeg takes a while to start, and waits for them). ffmpeg's output
// reaches the progress details every 100 ms once the pictures are there.
// When the last run has ended the movie replaces its target (only a movie
// made whole does), and ended() tells how it went. Lives on the interface
// thread; nothing here waits on ffmpeg or on the pictures.
class MovieEncoding : public QObject
{
    Q_OBJECT

public:
    struct Run
    {
        QStringList arguments;
        FfmpegLaunch::Access access;
        // The palette pass of a GIF: its output is the palette file.
        bool makesPalette = false;
    };

    // `scratch` holds what the runs leave for each other (the palette), if anything.
    MovieEncoding(std::vector<Run> runs, std::unique_ptr<MovieOutput> output, std::unique_ptr<QTemporaryDir> scratch,
                  QObject* parent = nullptr);
    // Stops ffmpeg and the stream; an unfinished movie is removed and the
    // file it would have replaced stays.
    ~MovieEncoding() override;

    // Starts the first run, which waits for the pictures. Never reports the
    // end before returning.
    void start();
    // The pictures every run reads.
    void feed(MovieStream::Frames frames, MovieTiming timing);
    const std::vector<Run>& runs() const { return mRuns; }
    const MovieOutput& output() const { return *mOutput; }
    bool hasEnded() const { return mEnded; }
    // Hands what ffmpeg wrote since the last time to the progress details.
    void forwardOutput();

Q_SIGNALS:
    // The export is over, the movie made and in place or not. `problem`
    // says why not, naming the user's file; it is empty when the movie was
    // made, or when the reason was posted already (the frames whose
    // pictures could not be read).
    void ended(bool made, const QString& problem);

private:
    void startRun();
    void startStream();
    void streamEnded(int run);
    void runEnded();
    QString runProblem(const MovieStream::Outcome& stream) const;
    void finish(QString problem, bool reported = false);

    std::vector<Run> mRuns;
    std::size_t mRun = 0;
    std::optional<MovieStream::Frames> mFrames;
    std::optional<MovieTiming> mTiming;
    std::unique_ptr<MovieOutput> mOutput;
    std::unique_ptr<QTemporaryDir> mScratch;

    EncoderProcess mEncoder;
    QTimer mPoll;
    std::unique_ptr<MovieStream> mStream;
    // The writing end of the running ffmpeg's input, until a stream takes it.
    int mPipe = -1;
    bool mFailedToStart = false;
    bool mRunEnding = false;
    // Everything ffmpeg wrote to its error channel in this run.
    QString mErrors;
    bool mEnded = false;
};

} // namespace Cellwright
