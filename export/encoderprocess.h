#pragma once

#include <QProcess>

namespace Cellwright {

// A process whose standard input is a pipe of its own, written by the
// caller's threads rather than through QProcess (whose writing buffers
// everything in memory and happens on the interface thread): start() makes
// the pipe, gives its reading end to the child as standard input and hands
// back the writing end. Standard output and error are QProcess's as usual.
class EncoderProcess : public QProcess
{
public:
    explicit EncoderProcess(QObject* parent = nullptr);
    ~EncoderProcess() override;

    // Starts the prepared program (setProgram, setArguments). Returns the
    // pipe's writing end, which the caller owns and closes (-1 when no pipe
    // could be made; then nothing was started). Once the child is gone,
    // writing fails with EPIPE. The pipe holds up to a mebibyte where the
    // system allows, so that the writer can run ahead of the reader.
    int startWithInputPipe();

protected:
    void setupChildProcess() override;

private:
    // The pipe's reading end while the child is being started.
    int mChildInput = -1;
};

} // namespace Cellwright
