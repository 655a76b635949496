/*
 * Prepares an ffmpeg run that turns an animation into numbered PNG frames, and reads back what
 * that run leaves. arguments() builds one command with two outputs: the frame images in a folder,
 * and a packet listing on standard output. durationsOf() turns that listing into milliseconds per
 * frame, and framesIn() collects the written files in numeric order. frameStem() gives the name
 * start that both arguments() and framesIn() must be given, so that the names written and the
 * names collected agree.
 */
#include "services/frameextraction.h"

#include "core/limits.h"
#include "formats/ffmpeglaunch.h"
#include "formats/ffmpegoutput.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Cellwright::FrameExtraction {

namespace {

// Shared by the name pattern written in arguments() and the name parsing in frameNumber(), so both
// always agree.
const QString frameMark = QStringLiteral("-frame");
const QString frameExtension = QStringLiteral(".png");

// Packets listed past the frames written: a movie stores a frame shown later
// before the ones shown first, a few at most.
constexpr int kPacketsListedAhead = 32;

struct Packet
{
    // Both are in ticks of the listing's time base; pts is 0 for a packet that had no time.
    qint64 pts = 0;
    qint64 duration = 0;
};

// Room for "-frame", a frame number of up to ten digits and ".png" within the
// 255 bytes a file name may have.
constexpr int kLongestStemBytes = 255 - 20;

// The frame number of `name` when it is exactly stem, "-frame", digits and
// ".png"; -1 otherwise.
qint64 frameNumber(const QString& name, const QString& stem)
{
    // For example, with stem "walk.gif", "walk.gif-frame012.png" gives 12, while
    // "walk.gif-frame.png" and "walk.gif-frame1a.png" give -1.
    const QString start = stem + frameMark;
    if (!name.startsWith(start) || !name.endsWith(frameExtension))
        return -1;
    const QStringRef digits = name.midRef(start.size(), name.size() - start.size() - frameExtension.size());
    // At most 18 digits always fit a qint64, so toLongLong() cannot overflow here.
    if (digits.isEmpty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return -1;
    return digits.toLongLong();
}

} // namespace

QString frameStem(const QString& fileName)
{
    QString stem = fileName;
    // Removes one UTF-16 unit at a time until the UTF-8 form fits; when the new last unit is a
    // high surrogate it goes too, so a pair is never split. For example, a 300-byte ASCII name
    // loses 65 characters and ends at 235 bytes.
    while (stem.toUtf8().size() > kLongestStemBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && QChar(stem.back()).isHighSurrogate())
            stem.chop(1);
    }
    return stem;
}

QStringList arguments(const QString& inputPath, const QString& demuxer, const QString& folder, const QString& stem,
                      int mostFrames)
{
    // ffmpeg reads "%" in an output name as a pattern; "%%" is a plain percent sign.
    QString output = QFileInfo(folder).absoluteFilePath() + QLatin1Char('/') + stem;
    output.replace(QLatin1Char('%'), QStringLiteral("%%"));
    QStringList arguments = FfmpegOutput::loggingArguments();
    // "-f demuxer" fixes the input format rather than leaving ffmpeg to guess it, and "-nostdin"
    // keeps ffmpeg from reading its standard input.
    arguments << QStringLiteral("-nostdin") << FfmpegLaunch::localFilesOnly() << QStringLiteral("-f") << demuxer
              << QStringLiteral("-i")
              << QDir::toNativeSeparators(QFileInfo(inputPath).absoluteFilePath())
              // One picture per decoded frame: the default constant-rate output
              // repeats frames of some animations (two GIF frames become eight).
              << QStringLiteral("-fps_mode") << QStringLiteral("passthrough") << QStringLiteral("-frames:v")
              << QString::number(mostFrames) << QStringLiteral("-f") << QStringLiteral("image2")
              << QDir::toNativeSeparators(output + frameMark + QStringLiteral("%03d") + frameExtension)
              // The second output: the packets' times, copied without decoding.
              << QStringLiteral("-frames:v") << QString::number(mostFrames + kPacketsListedAhead)
              << QStringLiteral("-an") << QStringLiteral("-sn") << QStringLiteral("-dn") << QStringLiteral("-c:v")
              << QStringLiteral("copy") << QStringLiteral("-f") << QStringLiteral("framecrc") << QStringLiteral("-");
    return arguments;
}

std::vector<int> durationsOf(const QByteArray& listing, int frames)
{
    // One entry per requested frame, all 0 until known. A negative count gives an empty vector,
    // and with fewer than two frames the listing is not read at all.
    std::vector<int> durations(size_t(qMax(frames, 0)), 0);
    if (frames < 2)
        return durations;
    // "#tb 0: 1/100", then "0, dts, pts, duration, size, crc[, ...]" a packet.
    qint64 timeBaseNum = 0;
    qint64 timeBaseDen = 0;
    std::vector<Packet> packets;
    bool everyTimeKnown = true;
    for (const QByteArray& rawLine : listing.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        // For example, "#tb 0: 1/100" gives 1 and 100. Only stream 0's time base is read, and a
        // later such line replaces an earlier one.
        if (line.startsWith("#tb 0:")) {
            const QList<QByteArray> parts = line.mid(6).trimmed().split('/');
            if (parts.size() == 2) {
                timeBaseNum = parts.at(0).toLongLong();
                timeBaseDen = parts.at(1).toLongLong();
            }
            continue;
        }
        const QList<QByteArray> fields = line.split(',');
        // Comment lines, lines with fewer than five fields, and packets of other streams are
        // skipped.
        if (fields.size() < 5 || fields.at(0).trimmed() != "0")
            continue;
        bool ptsRead = false;
        bool durationRead = false;
        const qint64 pts = fields.at(2).trimmed().toLongLong(&ptsRead);
        const qint64 duration = fields.at(3).trimmed().toLongLong(&durationRead);
        // A packet without a readable duration is dropped as if it had never been listed.
        if (!durationRead)
            continue;
        // The smallest qint64 is ffmpeg's "no time" value. A single untimed packet switches all
        // packets to stored-order timing.
        const bool timed = ptsRead && pts != std::numeric_limits<qint64>::min();
        everyTimeKnown = everyTimeKnown && timed;
        packets.push_back({timed ? pts : 0, qMax<qint64>(duration, 0)});
    }
    // Without a positive time base, or without any packet, every duration stays 0.
    if (timeBaseNum <= 0 || timeBaseDen <= 0 || packets.empty())
        return durations;
    const auto milliseconds = [&](qint64 ticks) {
        // For example, with time base 1/100, 7 ticks is 70 ms; with 1/90000, 3003 ticks rounds to
        // 33 ms.
        return qint64(std::llround(double(ticks) * 1000.0 * double(timeBaseNum) / double(timeBaseDen)));
    };
    std::vector<qint64> starts;
    if (everyTimeKnown) {
        // Frames show in pts order, so packets stored ahead of earlier ones are put back in place;
        // stable_sort keeps equal times in stored order.
        std::stable_sort(packets.begin(), packets.end(),
                         [](const Packet& a, const Packet& b) { return a.pts < b.pts; });
        for (const Packet& packet : packets)
            starts.push_back(packet.pts);
    } else {
        // Without times, each packet starts where the previous one ended: durations 10, 10 and 20
        // give starts 0, 10 and 20.
        qint64 start = 0;
        for (const Packet& packet : packets) {
            starts.push_back(start);
            start += packet.duration;
        }
    }
    // Only as many frames get a duration as both the packets and the request allow; the extra
    // packets listed ahead serve only as the next frame's start.
    const size_t known = std::min(packets.size(), durations.size());
    for (size_t i = 0; i < known; ++i) {
        // A frame lasts until the next start; the last listed packet, having no successor, uses
        // its own duration.
        const qint64 end = i + 1 < packets.size() ? starts[i + 1] : starts[i] + packets[i].duration;
        // Both ends are rounded from the first start, so rounding never adds up. For example, time
        // base 1/3 with starts 0, 1 and 2 gives 333 ms and then 334 ms.
        const qint64 ms = milliseconds(end - starts[0]) - milliseconds(starts[i] - starts[0]);
        // Equal starts give 0, and long spans are capped at Limits::longestFrameDurationMs.
        durations[i] = int(std::clamp<qint64>(ms, 0, Limits::longestFrameDurationMs));
    }
    return durations;
}

QStringList framesIn(const QString& folder, const QString& stem)
{
    QList<QPair<qint64, QString>> numbered;
    // Hidden files are included, so a stem that starts with a dot, taken from a name such as
    // ".anim.gif", is still found.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const qint64 number = frameNumber(name, stem);
        if (number >= 0)
            numbered.append({number, name});
    }
    // Pairs sort by number first, so "-frame1000" follows "-frame999"; equal numbers written with
    // different zero padding then sort by name.
    std::sort(numbered.begin(), numbered.end());
    QStringList frames;
    for (const auto& frame : numbered)
        frames << frame.second;
    return frames;
}

} // namespace Cellwright::FrameExtraction
