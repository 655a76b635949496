/*
 * Makes small animations whose frame timing is known exactly, and reads back the timing a file
 * declares, with ffmpeg and ffprobe. Each frame is a 16 by 16 solid colour taken in turn from a
 * cycle of six. A decoder's frames can then be matched by colour, within a tolerance that allows
 * for palette or compression error. writeTimedAnimation renders one still per frame and joins them
 * with the concat demuxer, making a GIF when the path ends in .gif and an APNG otherwise. It then
 * rewrites each frame's delay inside the written file, walking its chunks or blocks, so the stored
 * delays equal the requested ones whatever the writer chose. probedDurationsMs asks ffprobe for
 * packet times and turns the gaps between packet starts into durations. Failures come back as a
 * non-empty message and success as an empty string, so calls chain on isEmpty().
 */
#include "shared/timedanimation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <zlib.h>

namespace Cellwright::Test {

namespace {

const unsigned int colours[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0xff00ff, 0x00ffff};

// Returns an empty string on success, the program's standard error on a failed exit, or "did not
// finish" after two minutes or when it could not start.
QString run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return program + QStringLiteral(" did not finish");
    // Output is taken before the exit is checked, so a failed run still fills it.
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError());
    return QString();
}

// zlib's checksum, as PNG chunks and zip entries carry it.
quint32 crc32(const QByteArray& bytes)
{
    // A seed of 0 starts a fresh checksum over the whole array.
    return quint32(::crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// ffmpeg's APNG writer gives the last frame the delay of the one before:
// every frame control chunk is given its frame's delay, in milliseconds.
QString setApngDelays(const QString& path, const QVector<int>& durationsMs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    QByteArray bytes = file.readAll();
    int frame = 0;
    // PNG chunks follow the 8-byte signature, each with a 4-byte length, 4-byte type, data and
    // 4-byte CRC, hence 12 plus the length.
    for (int at = 8; at + 12 <= bytes.size();) {
        const int length = int(qFromBigEndian<quint32>(bytes.constData() + at));
        if (length < 0 || at + 12 + length > bytes.size())
            return QStringLiteral("a chunk runs past the end");
        // An fcTL chunk carries 26 bytes: sequence, width, height, x and y offsets, then the delay
        // numerator at data offset 20 and denominator at 22.
        if (bytes.mid(at + 4, 4) == "fcTL" && length == 26) {
            if (frame >= durationsMs.size())
                return QStringLiteral("more frames than durations");
            uchar* delay = reinterpret_cast<uchar*>(bytes.data()) + at + 8 + 20;
            qToBigEndian<quint16>(quint16(durationsMs.at(frame++)), delay);
            // A denominator of 1000 puts the numerator in milliseconds, so a 250 ms frame is
            // stored as 250/1000.
            qToBigEndian<quint16>(quint16(1000), delay + 2);
            // The CRC covers the type and data, 4 plus 26 bytes, and sits just after the data.
            qToBigEndian<quint32>(crc32(bytes.mid(at + 4, 4 + length)),
                                  reinterpret_cast<uchar*>(bytes.data()) + at + 8 + length);
        }
        at += 12 + length;
    }
    if (frame != durationsMs.size())
        return QStringLiteral("%1 frames for %2 durations").arg(frame).arg(durationsMs.size());
    if (!file.seek(0) || file.write(bytes) != bytes.size())
        return file.errorString();
    return QString();
}

// ffmpeg's GIF writer takes its delays from the rounded times of the
// frames: every graphic control extension is given its frame's delay, in
// hundredths of a second, walking the file's blocks.
QString setGifDelays(const QString& path, const QVector<int>& durationsMs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    QByteArray bytes = file.readAll();
    const auto byteAt = [&bytes](int at) { return at < bytes.size() ? quint8(bytes.at(at)) : 0; };
    const auto skipSubBlocks = [&](int at) {
        // Sub-blocks run as a length byte and that many bytes until a zero length; the result
        // points past that terminator.
        while (at < bytes.size() && byteAt(at) != 0)
            at += byteAt(at) + 1;
        return at + 1;
    };
    int at = 13;
    // Header and logical screen descriptor take 13 bytes; bit 7 of byte 10 announces a global
    // colour table of 2^(n+1) three-byte entries, so n = 7 adds 768 bytes.
    if (byteAt(10) & 0x80)
        at += 3 * (2 << (byteAt(10) & 7));
    int frame = 0;
    while (at < bytes.size() && byteAt(at) != 0x3b) {
        if (byteAt(at) == 0x21) {
            // A graphic control extension is 0x21 0xf9 with a 4-byte block: a packed byte, then
            // the delay as two little-endian bytes at at + 4.
            if (byteAt(at + 1) == 0xf9 && byteAt(at + 2) == 4) {
                if (frame >= durationsMs.size())
                    return QStringLiteral("more frames than durations");
                // Hundredths are truncated, so 250 ms gives 25 and 125 ms gives 12.
                qToLittleEndian<quint16>(quint16(durationsMs.at(frame++) / 10),
                                         reinterpret_cast<uchar*>(bytes.data()) + at + 4);
            }
            // Every extension, read or not, is skipped by its sub-blocks starting after the label.
            at = skipSubBlocks(at + 2);
        } else if (byteAt(at) == 0x2c) {
            // An image descriptor is the separator plus 9 bytes, its packed flags last, and may
            // carry a local colour table sized like the global one.
            const int flags = byteAt(at + 9);
            at += 10;
            if (flags & 0x80)
                at += 3 * (2 << (flags & 7));
            // One byte of LZW minimum code size precedes the image data's sub-blocks.
            at = skipSubBlocks(at + 1);
        } else {
            // Anything but an extension, an image or the 0x3b trailer leaves the walk unable to
            // continue.
            return QStringLiteral("an unknown block at %1").arg(at);
        }
    }
    if (frame != durationsMs.size())
        return QStringLiteral("%1 frames for %2 durations").arg(frame).arg(durationsMs.size());
    if (!file.seek(0) || file.write(bytes) != bytes.size())
        return file.errorString();
    return QString();
}

} // namespace

unsigned int timedAnimationColour(int index)
{
    // The index wraps around the six colours, so index 7 gets the second one.
    return colours[index % int(std::size(colours))];
}

bool isTimedAnimationColour(unsigned int rgb, int index)
{
    const unsigned int expected = timedAnimationColour(index);
    // Each of the three channels may differ by at most 12: 0xf40505 still matches 0xff0000.
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((rgb >> shift) & 0xff) - int((expected >> shift) & 0xff)) > 12)
            return false;
    }
    return true;
}

QString writeTimedAnimation(const QString& path, const QVector<int>& durationsMs)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return scratch.errorString();
    QString list;
    for (int i = 0; i < durationsMs.size(); ++i) {
        const QString still = scratch.filePath(QStringLiteral("%1.png").arg(i));
        const QString colour = QStringLiteral("0x%1").arg(timedAnimationColour(i), 6, 16, QLatin1Char('0'));
        // Each still comes from the lavfi colour source, one 16 by 16 frame, padded as six hex
        // digits like 0x00ff00.
        if (const QString failed =
                run(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=%1:size=16x16").arg(colour),
                     QStringLiteral("-frames:v"), QStringLiteral("1"), still});
            !failed.isEmpty())
            return failed;
        // The concat list takes seconds, so 250 ms is written as "duration 0.25".
        list += QStringLiteral("file '%1'\nduration %2\n").arg(still).arg(durationsMs.at(i) / 1000.0);
    }
    const QString listPath = scratch.filePath(QStringLiteral("list.txt"));
    QFile listFile(listPath);
    if (!listFile.open(QIODevice::WriteOnly) || listFile.write(list.toUtf8()) < 0)
        return listFile.errorString();
    listFile.close();
    const bool gif = path.endsWith(QLatin1String(".gif"));
    // "-safe 0" lets the list name absolute paths, and passthrough keeps the timestamps from the
    // list instead of forcing a frame rate.
    QStringList arguments{QStringLiteral("-v"),        QStringLiteral("error"),      QStringLiteral("-y"),
                          QStringLiteral("-f"),        QStringLiteral("concat"),     QStringLiteral("-safe"),
                          QStringLiteral("0"),         QStringLiteral("-i"),         listPath,
                          QStringLiteral("-fps_mode"), QStringLiteral("passthrough")};
    // An APNG is written with "-plays 0", which makes it loop without end.
    if (!gif)
        arguments << QStringLiteral("-plays") << QStringLiteral("0") << QStringLiteral("-f") << QStringLiteral("apng");
    arguments << path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (const QString failed = run(QStringLiteral("ffmpeg"), arguments); !failed.isEmpty())
        return failed;
    // The delays are rewritten after ffmpeg, and the scratch folder is removed when this function
    // returns.
    return gif ? setGifDelays(path, durationsMs) : setApngDelays(path, durationsMs);
}

QVector<int> probedDurationsMs(const QString& path)
{
    QByteArray output;
    // Any ffprobe failure gives an empty list, the same as a file with no packets.
    if (!run(QStringLiteral("ffprobe"),
             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
              QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time,duration_time"), QStringLiteral("-of"),
              QStringLiteral("csv=p=0"), path},
             &output)
             .isEmpty())
        return {};
    QVector<qint64> starts;
    qint64 lastDuration = -1;
    for (const QByteArray& line : output.split('\n')) {
        // Each line is "pts_time,duration_time"; lines whose first field is not a number, such as
        // an empty last line, are skipped.
        const QList<QByteArray> fields = line.trimmed().split(',');
        bool ok = false;
        const double start = fields.value(0).toDouble(&ok);
        if (!ok)
            continue;
        starts.append(std::llround(start * 1000));
        const double duration = fields.value(1).toDouble(&ok);
        // Only the last line's duration is kept, for the final frame, and -1 marks it as unknown.
        lastDuration = ok ? std::llround(duration * 1000) : -1;
    }
    // Starts are sorted, so packets listed out of order still give positive gaps.
    std::sort(starts.begin(), starts.end());
    QVector<int> durations;
    // For example, starts 0, 0.25 and 0.75 with a last duration of 0.5 give 250, 500 and 500.
    for (int i = 0; i + 1 < starts.size(); ++i)
        durations.append(int(starts.at(i + 1) - starts.at(i)));
    // When the last duration is unknown, the final frame gets no entry and the list is one
    // shorter.
    if (!starts.isEmpty() && lastDuration >= 0)
        durations.append(int(lastDuration));
    return durations;
}

} // namespace Cellwright::Test
