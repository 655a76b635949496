/*
 * Runs the ffmpeg and ffprobe command-line tools so tests can check exported movies, and records
 * launcher log lines. runTool runs a program to its end and returns its output only on success;
 * probe, movieTimes, decodeMovie and firstFrame build their results on it. The sections helper
 * splits ffprobe's key=value output into one map per record. LaunchCapture installs captureLaunch
 * as the Qt message handler, which copies each message of the "cellwright.sandbox" category into a
 * list that lives for the whole program and passes every message on to the handler it replaced.
 */
#include "movieprobe.h"

#include <QFile>
#include <QLoggingCategory>
#include <QProcess>

#include <optional>

namespace Cellwright::ExportTest {

namespace {

// The "key=value" lines ffprobe prints with -of default=nw=1.
QList<QMap<QString, QString>> sections(const QByteArray& output, const QString& first)
{
    // A new map starts whenever the key `first` appears, so per-frame output becomes one map per
    // frame; keys seen before any `first` go into a first map.
    QList<QMap<QString, QString>> found;
    for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        const int equals = line.indexOf(QLatin1Char('='));
        // Lines without '=' are skipped, and so is "=x": a key must have at least one character.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals);
        if (key == first || found.isEmpty())
            found.append(QMap<QString, QString>());
        found.last().insert(key, line.mid(equals + 1).trimmed());
    }
    return found;
}

QStringList& capturedLaunches()
{
    // A function-local static, so the lines outlive each LaunchCapture and lines() still reads
    // them after the capture is gone.
    static QStringList lines;
    return lines;
}

QtMessageHandler gEarlierHandler = nullptr;

void captureLaunch(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only messages of this one category are kept, but every message, kept or not, still goes to
    // the earlier handler.
    if (context.category && QLatin1String(context.category) == QLatin1String("cellwright.sandbox"))
        capturedLaunches() << message;
    gEarlierHandler(type, context, message);
}

} // namespace

std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // Closing stdin means a tool that waits for input sees its end instead of blocking.
    tool.closeWriteChannel();
    // Two minutes (120000 ms) at most; a timeout, a crash or any non-zero exit code all give
    // nullopt, and the output is then dropped.
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput();
}

QMap<QString, QString> probe(const QString& path)
{
    const std::optional<QByteArray> output =
        runTool(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_name,nb_read_frames,r_frame_rate,width,height"), QStringLiteral("-of"),
                 QStringLiteral("default=nw=1"), path});
    // An empty `first` never equals a key, since keys have at least one character, so only the
    // empty-list check starts a map and every line lands in the one map; a failed run gives an
    // empty list and value(0) an empty map.
    const QList<QMap<QString, QString>> found = sections(output.value_or(QByteArray()), QString());
    return found.value(0);
}

QImage firstFrame(const QString& path, const QString& scratch)
{
    const QString picture = scratch + QStringLiteral("/first.png");
    // Removing an older picture first means a failed ffmpeg run leaves no file, and the QImage
    // comes back null instead of showing an earlier frame.
    QFile::remove(picture);
    runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                       QStringLiteral("-frames:v"), QStringLiteral("1"), picture});
    return QImage(picture);
}

DecodedMovie decodeMovie(const QString& path)
{
    DecodedMovie movie;
    const QMap<QString, QString> facts = probe(path);
    movie.size = QSize(facts.value(QStringLiteral("width")).toInt(), facts.value(QStringLiteral("height")).toInt());
    // Every frame as it is stored, none repeated or dropped to fit a rate.
    const std::optional<QByteArray> pixels =
        runTool(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-fps_mode"),
                 QStringLiteral("passthrough"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                 QStringLiteral("-pix_fmt"), QStringLiteral("rgba"), QStringLiteral("-")});
    // A failed decode or an unknown size (width or height 0, as when probe found nothing) returns
    // the movie with no pixels and zero frames.
    if (!pixels || movie.size.isEmpty())
        return movie;
    movie.rgba = *pixels;
    // Bytes per frame are width × height × 4, computed in 64 bits; at 64 × 48 that is 12288, so
    // 36864 bytes give 3 frames.
    movie.frames = int(movie.rgba.size() / (qint64(movie.size.width()) * movie.size.height() * 4));
    return movie;
}

MovieTimes movieTimes(const QString& path)
{
    MovieTimes times;
    const std::optional<QByteArray> output = runTool(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
         QStringLiteral("-show_entries"), QStringLiteral("frame=best_effort_timestamp_time,pkt_duration_time"),
         QStringLiteral("-of"), QStringLiteral("default=nw=1"), path});
    const QList<QMap<QString, QString>> frames =
        sections(output.value_or(QByteArray()), QStringLiteral("best_effort_timestamp_time"));
    for (const QMap<QString, QString>& frame : frames)
        times.starts << frame.value(QStringLiteral("best_effort_timestamp_time")).toDouble();
    bool known = false;
    const double lastDuration =
        frames.isEmpty() ? 0.0 : frames.last().value(QStringLiteral("pkt_duration_time")).toDouble(&known);
    // Where the container keeps no length for each frame, the stream's length tells the last one's.
    const std::optional<QByteArray> length =
        runTool(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), path});
    bool lengthKnown = false;
    const double total = QString::fromUtf8(length.value_or(QByteArray())).trimmed().toDouble(&lengthKnown);
    // A known last duration wins: starts 0, 0.5 and a last duration of 0.5 give end 1.0; otherwise
    // the container's length is used, and end stays -1 when neither is known.
    if (known && !times.starts.isEmpty())
        times.end = times.starts.last() + lastDuration;
    else if (lengthKnown)
        times.end = total;
    return times;
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

QStringList texts(const QList<QList<QVariant>>& spied)
{
    QStringList list;
    for (const QList<QVariant>& arguments : spied)
        list << arguments.value(0).toString();
    return list;
}

LaunchCapture::LaunchCapture()
{
    capturedLaunches().clear();
    // Debug messages of the category are off unless a filter rule enables them, so without this
    // rule the handler would see no launches.
    QLoggingCategory::setFilterRules(QStringLiteral("cellwright.sandbox.debug=true"));
    gEarlierHandler = qInstallMessageHandler(captureLaunch);
}

LaunchCapture::~LaunchCapture()
{
    qInstallMessageHandler(gEarlierHandler);
    // An empty rule set drops the rule enabled in the constructor.
    QLoggingCategory::setFilterRules(QString());
}

const QStringList& LaunchCapture::lines()
{
    return capturedLaunches();
}

} // namespace Cellwright::ExportTest
