#pragma once

#include "cli/commandlineoptions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace Cellwright {

class CellwrightApplication;
class ImageUtil;

// One run of the command-line program: reads the inputs into a document
// without a window (the editor's own model, import queue, trimming and export
// records), lays it out and writes every output asked for. Needs a running
// application instance and its event loop.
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

    CommandLineRun(CellwrightApplication& application, CommandLineOptions options);
    ~CommandLineRun() override;

    ExitCode exec();

private:
    bool readInputs(QObject* document);
    ExitCode writeOutputs(QObject* document, int frameCount);
    bool writeSheet(QObject* document, int first, int last);
    bool writeFrames(QObject* document, int first, int last);
    bool writeMovie(QObject* document, int first, int last);
    bool writeProject(QObject* document);
    // Runs the export `start` begins with the `given` exporter, or a fresh
    // one, until it is done; whether it wrote everything it was asked to.
    bool exportWith(const std::function<void(ImageUtil&)>& start, ImageUtil* given = nullptr);
    // The bit depths the export dialogs offer for still format `ext`, the
    // dialogs' first choice first; none when stills are not saved in it.
    static QList<int> bitDepthsOf(const QString& ext);
    // The record an export method of the document builds; none, reported, when it built none.
    std::optional<QVariant> exportRecord(QObject* document, const char* method, const QVariantList& arguments) const;
    void progress(const QString& text) const;
    void problem(const QString& text) const;
    void reportRecord(const QVariant& record);

    CellwrightApplication& mApplication;
    CommandLineOptions mOptions;
    bool mProgressShown = false;
    int mErrorRecords = 0;
    // The movie's exporter, whose ffmpeg starts while the inputs are read.
    std::unique_ptr<ImageUtil> mMovieExporter;
};

} // namespace Cellwright
