#pragma once

#include "cli/commandlineoptions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace Cellwright {

class CommandLineDocument;
class CommandLineReports;
class ImageUtil;

// One run of the command-line program: reads the inputs into a document
// without a window (the editor's own model, import queue, trimming and export
// records), lays it out and writes every output asked for. Needs a running
// application instance and its event loop, and `reports` registered as the
// program's host for as long as the run lives.
class CommandLineRun : public QObject
{
    Q_OBJECT

public:
    enum ExitCode
    {
        Done = 0,
        Usage = 1,
        InputUnreadable = 2,
        NotWritten = 3,
    };

    CommandLineRun(CommandLineReports& reports, CommandLineOptions options);
    ~CommandLineRun() override;

    ExitCode exec();

private:
    // What is wrong with the options' formats, told before any input is read.
    QString formatProblem() const;
    bool readInputs(CommandLineDocument& document);
    ExitCode writeOutputs(CommandLineDocument& document, int frameCount);
    bool writeSheet(const CommandLineDocument& document, int first, int last);
    bool writeFrames(const CommandLineDocument& document, int first, int last);
    bool writeMovie(const CommandLineDocument& document, int first, int last);
    bool writeProject(CommandLineDocument& document);
    // Runs the export `start` begins with the `given` exporter, or a fresh
    // one, until it is done; whether it wrote everything it was asked to.
    bool exportWith(const std::function<void(ImageUtil&)>& start, ImageUtil* given = nullptr);
    // The bit depths the export dialogs offer for still format `ext`, the
    // dialogs' first choice first; none when stills are not saved in it.
    static QList<int> bitDepthsOf(const QString& ext);
    void progress(const QString& text) const;

    CommandLineReports& mReports;
    CommandLineOptions mOptions;
    bool mProgressShown = false;
    // The movie's exporter, whose ffmpeg starts while the inputs are read.
    std::unique_ptr<ImageUtil> mMovieExporter;
};

} // namespace Cellwright
