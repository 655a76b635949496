/*
 * Turns ffmpeg's error channel into messages for people. loggingArguments makes ffmpeg tag each
 * line with its level, text decodes the captured bytes, and readable strips the tags. reason keeps
 * only panic, fatal and error lines, strips their tags and component prefixes, maps the temporary
 * path back to the user's, drops duplicates and limits the length. failure falls back to how the
 * process stopped, and notStarted searches the PATH itself to tell a missing ffmpeg from one that
 * cannot be run.
 */
#include "formats/ffmpegoutput.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace Cellwright::FfmpegOutput {

namespace {

// "[libx264 @ 0x55d0cc4f4ac0] " before a component's message.
const QRegularExpression& componentPrefix()
{
    // Anchored at the start of the line, so it matches only after the level tag has been removed,
    // which reason() does first.
    static const QRegularExpression prefix(QStringLiteral("^\\[[^\\]]* @ 0x[0-9a-fA-F]+\\] "));
    return prefix;
}

const QRegularExpression& levelTag()
{
    static const QRegularExpression tag(
        QStringLiteral("\\[(?:quiet|panic|fatal|error|warning|info|verbose|debug|trace)\\] "));
    return tag;
}

const QRegularExpression& errorTag()
{
    static const QRegularExpression tag(QStringLiteral("\\[(?:panic|fatal|error)\\] "));
    return tag;
}

// A reason longer than this is cut at the last space before it.
constexpr int kLongestReason = 600;
// A reason holds at most this many distinct error lines; lines after that are not read.
constexpr int kMostReasonLines = 6;

QString cutBetweenWords(const QString& text, int longest)
{
    if (text.size() <= longest)
        return text;
    // lastIndexOf searches backwards from index `longest`, so the cut falls at the last whitespace
    // at or before it, or at `longest` itself when there is none. Example: 700 characters with
    // their last space at 590 keep the first 590, trimmed, plus " …".
    int cut = text.lastIndexOf(QRegularExpression(QStringLiteral("\\s")), longest);
    if (cut <= 0)
        cut = longest;
    return text.left(cut).trimmed() + QStringLiteral(" …");
}

} // namespace

QStringList loggingArguments()
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("level+info")};
}

QString text(const QByteArray& bytes)
{
    // Stops at the first NUL so that nothing after it reaches the text; with no NUL every byte is
    // decoded.
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

QString readable(const QString& output)
{
    // Works on a copy, since QString::remove changes the string it is called on.
    return QString(output).remove(levelTag());
}

QString reason(const QString& output, const QString& temporaryPath, const QString& userPath)
{
    QStringList lines;
    // Splitting on carriage returns as well as newlines also separates the progress lines that
    // ffmpeg rewrites in place; empty pieces are dropped.
    const QStringList all = output.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    for (const QString& line : all) {
        if (!line.contains(errorTag()))
            continue;
        QString plain = QString(line).remove(levelTag()).remove(componentPrefix()).trimmed();
        if (!temporaryPath.isEmpty())
            plain.replace(temporaryPath, userPath);
        if (!plain.isEmpty() && !lines.contains(plain))
            lines << plain;
        if (lines.size() == kMostReasonLines)
            break;
    }
    // The lines are joined before the cut, so the length limit applies to the whole reason, not to
    // each line.
    return cutBetweenWords(lines.join(QLatin1Char('\n')), kLongestReason);
}

QString failure(const QString& output, bool crashed, int exitCode, const QString& temporaryPath,
                const QString& userPath)
{
    const QString said = reason(output, temporaryPath, userPath);
    if (!said.isEmpty())
        return said;
    // Reached only when no error line was kept. Example: a silent exit with code 1 gives "ffmpeg
    // stopped with exit code 1".
    return crashed ? QCoreApplication::translate("FfmpegOutput", "ffmpeg stopped unexpectedly")
                   : QCoreApplication::translate("FfmpegOutput", "ffmpeg stopped with exit code %1").arg(exitCode);
}

QString notStarted(const QString& systemReason)
{
    // Runs name the program without a folder, so it is looked for on the
    // PATH. A file there that cannot be run is found, not missing.
    const QStringList folders = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Follows the PATH search of a bare program name: a regular file named ffmpeg in any PATH
    // folder counts as found, whether or not it can be run.
    const bool found = std::any_of(folders.begin(), folders.end(), [](const QString& folder) {
        return QFileInfo(folder + QStringLiteral("/ffmpeg")).isFile();
    });
    const QString plain = found ? QCoreApplication::translate("FfmpegOutput", "the ffmpeg program could not be run")
                                : QCoreApplication::translate("FfmpegOutput", "the ffmpeg program was not found");
    // Example: "Permission denied" with a file on the PATH gives "the ffmpeg program could not be
    // run (Permission denied)".
    return systemReason.isEmpty() ? plain : plain + QStringLiteral(" (") + systemReason + QStringLiteral(")");
}

} // namespace Cellwright::FfmpegOutput
