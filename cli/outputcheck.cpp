/*
 * Checks, before any input is read, the paths a run would write. fileOutputs gathers the
 * single-file outputs (the sheet, its data file, the movie, the project) as absolute paths;
 * outputProblem checks each against special files, earlier outputs and the inputs, then lets
 * pageProblem check the sheet's numbered pages, then checks the names the frames export takes. The
 * first problem found is returned as one line of text and no later check is made.
 */
#include "cli/outputcheck.h"

#include "cli/commandlineoptions.h"
#include "export/sheetatlas.h"
#include "formats/fileidentity.h"
#include "formats/inputfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <vector>

namespace Cellwright {

namespace {

// The option named in messages, and the output's absolute path.
struct Output
{
    QString option;
    QString path;
};

std::vector<Output> fileOutputs(const CommandLineOptions& options)
{
    std::vector<Output> outputs;
    const auto add = [&outputs](const char* option, const QString& path) {
        if (!path.isEmpty())
            outputs.push_back({QLatin1String(option), QFileInfo(path).absoluteFilePath()});
    };
    add("--sheet", options.sheet);
    if (!options.sheet.isEmpty())
        add("--data", SheetAtlas::dataPathFor(QFileInfo(options.sheet).absoluteFilePath(),
                                              SheetAtlas::formatNamed(options.dataFormat), options.data));
    add("--movie", options.movie);
    add("--project", options.project);
    return outputs;
}

bool isProject(const QString& path)
{
    // Compared without case, so "A.CELLWRIGHT" is a project too.
    return QFileInfo(path).suffix().compare(QLatin1String("cellwright"), Qt::CaseInsensitive) == 0;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A packed sheet, or one with --max-size, may be written as pages NAME-0.EXT,
// NAME-1.EXT, ... beside NAME.EXT (a packed one also without --max-size, when
// its frames fill more than the largest page): each of them is checked as the
// sheet is, whatever their number.
QString pageProblem(const CommandLineOptions& options, const std::vector<Output>& outputs)
{
    // Only a packed sheet or one with a positive --max-size can have pages.
    if (options.sheet.isEmpty() || (options.maxSize <= 0 && options.layout != QLatin1String("packed")))
        return {};
    const QFileInfo sheet(QFileInfo(options.sheet).absoluteFilePath());
    // For the sheet "out/anim.png" this matches "anim-0.png" and "anim-12.png" but neither
    // "anim-.png" nor "anim-1.PNG"; "anim.v2.png" keeps "anim.v2" as its name.
    const QRegularExpression pageName(QStringLiteral("^") + QRegularExpression::escape(sheet.completeBaseName()) +
                                      QStringLiteral("-[0-9]+\\.") + QRegularExpression::escape(sheet.suffix()) +
                                      QStringLiteral("$"));
    const auto isPage = [&](const QString& path) {
        const QFileInfo info(QFileInfo(path).absoluteFilePath());
        // Folders are compared with isSameFile, not as strings.
        return pageName.match(info.fileName()).hasMatch() && isSameFile(info.absolutePath(), sheet.absolutePath());
    };
    // Shown as "anim-N.png" in messages.
    const QString pages = shown(sheet.dir().filePath(sheet.completeBaseName() + QStringLiteral("-N.") + sheet.suffix()));
    for (const Output& output : outputs) {
        if (output.option != QLatin1String("--sheet") && isPage(output.path))
            return QStringLiteral("%1 %2: the sheet's pages %3 may take that name")
                .arg(output.option, shown(output.path), pages);
    }
    for (const QString& input : options.inputs) {
        if (isPage(input))
            return QStringLiteral("--sheet %1: its pages %2 may take the name of the input %3, which writing it "
                                  "would destroy")
                .arg(shown(sheet.absoluteFilePath()), pages, shown(input));
    }
    // Hidden and system entries are listed too, so every existing name a page could take is
    // checked.
    for (const QFileInfo& existing : sheet.dir().entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
        if (!pageName.match(existing.fileName()).hasMatch())
            continue;
        if (const std::optional<QString> kind = InputFile::specialKindAt(existing.absoluteFilePath()))
            return QStringLiteral("--sheet %1: it is not a regular file but %2, and it is never replaced by one")
                .arg(shown(existing.absoluteFilePath()), *kind);
    }
    return {};
}

} // namespace

QString outputProblem(const CommandLineOptions& options)
{
    const std::vector<Output> outputs = fileOutputs(options);
    // Each output is compared only with the earlier ones, so each pair is checked once and the
    // later option is the one named.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& output = outputs[i];
        if (const std::optional<QString> kind = InputFile::specialKindAt(output.path))
            return QStringLiteral("%1 %2: it is not a regular file but %3, and it is never replaced by one")
                .arg(output.option, shown(output.path), *kind);
        for (std::size_t j = 0; j < i; ++j) {
            if (isSameFile(outputs[j].path, output.path))
                return QStringLiteral("%1 %2: it is the same file as %3")
                    .arg(output.option, shown(output.path), outputs[j].option);
        }
        for (const QString& input : options.inputs) {
            // A project may be written over an input project.
            if (output.option == QLatin1String("--project") && isProject(input))
                continue;
            if (isSameFile(input, output.path))
                return QStringLiteral("%1 %2: it is one of the inputs, which writing it would destroy")
                    .arg(output.option, shown(output.path));
        }
    }
    if (const QString pages = pageProblem(options, outputs); !pages.isEmpty())
        return pages;
    if (options.framesFolder.isEmpty())
        return {};
    // The frames are named prefix0.ext, prefix1.ext, ... in their folder, or
    // prefix000.ext, ... with --digits: any number may be one of them.
    const QString folder = QFileInfo(options.framesFolder).absoluteFilePath();
    // Any count of digits matches, whatever --digits is, and without case: with prefix "f" and
    // format "png", both "f7.png" and "F007.PNG" match.
    const QRegularExpression frameName(QStringLiteral("^") + QRegularExpression::escape(options.prefix) +
                                           QStringLiteral("[0-9]+\\.") +
                                           QRegularExpression::escape(options.framesFormat) + QStringLiteral("$"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (const Output& output : outputs) {
        const QFileInfo info(output.path);
        // Only the single-file outputs are checked against the frames' names.
        if (frameName.match(info.fileName()).hasMatch() && isSameFile(info.absolutePath(), folder))
            return QStringLiteral("%1 %2: the frames written into %3 may take that name")
                .arg(output.option, shown(output.path), shown(folder));
    }
    return {};
}

} // namespace Cellwright
