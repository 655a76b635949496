/*
 * Builds, byte by byte, a Matroska stream of uncompressed timed pictures. The unnamed-namespace
 * helpers write EBML pieces: ids with their leading zero bytes dropped, sizes as variable-length
 * numbers, and elements as id, size and payload. header() writes the EBML header, a segment of
 * unknown size and the single track. frameHeader() writes one cluster whose sizes already count
 * the picture bytes the caller appends after it. Calls go header() once, then a frameHeader() and
 * picture pair for each picture.
 */
#include "export/timedframes.h"

namespace Cellwright::TimedFrames {

namespace {

// Matroska element ids, marker bits included, as every Matroska reader expects them.
constexpr quint32 kEbml = 0x1A45DFA3;
constexpr quint32 kEbmlVersion = 0x4286;
constexpr quint32 kEbmlReadVersion = 0x42F7;
constexpr quint32 kEbmlMaxIdLength = 0x42F2;
constexpr quint32 kEbmlMaxSizeLength = 0x42F3;
constexpr quint32 kDocType = 0x4282;
constexpr quint32 kDocTypeVersion = 0x4287;
constexpr quint32 kDocTypeReadVersion = 0x4285;
constexpr quint32 kSegment = 0x18538067;
constexpr quint32 kInfo = 0x1549A966;
constexpr quint32 kTimestampScale = 0x2AD7B1;
constexpr quint32 kMuxingApp = 0x4D80;
constexpr quint32 kWritingApp = 0x5741;
constexpr quint32 kTracks = 0x1654AE6B;
constexpr quint32 kTrackEntry = 0xAE;
constexpr quint32 kTrackNumber = 0xD7;
constexpr quint32 kTrackUid = 0x73C5;
constexpr quint32 kTrackType = 0x83;
constexpr quint32 kCodecId = 0x86;
constexpr quint32 kVideo = 0xE0;
constexpr quint32 kPixelWidth = 0xB0;
constexpr quint32 kPixelHeight = 0xBA;
constexpr quint32 kColourSpace = 0x2EB524;
constexpr quint32 kCluster = 0x1F43B675;
constexpr quint32 kTimestamp = 0xE7;
constexpr quint32 kBlockGroup = 0xA0;
constexpr quint32 kBlock = 0xA1;
constexpr quint32 kBlockDuration = 0x9B;

constexpr quint64 kVideoTrack = 1;
// A block's own bytes before its data: the track number (1, as a one-byte
// number), its time relative to its cluster (16 bits) and flags.
constexpr qint64 kBlockPrefix = 4;
// The size every size field takes where the size is the pictures': eight bytes.
constexpr int kLongSize = 8;

// Writes the id big-endian from its highest nonzero byte on, so 0x4286 becomes two bytes and 0xAE
// one.
void appendId(QByteArray& out, quint32 id)
{
    bool started = false;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<unsigned char>(id >> shift);
        started = started || byte != 0;
        if (started)
            out.append(char(byte));
    }
}

// An element size as a variable-length number of `length` bytes.
void appendSize(QByteArray& out, quint64 size, int length)
{
    // The first byte carries the length marker, bit 0x80 shifted right length - 1 places, joined
    // with the size's top bits; for length 2 and size 200 that gives 0x40 then 0xC8.
    out.append(char((0x80u >> (length - 1)) | static_cast<unsigned>(size >> (8 * (length - 1)))));
    for (int i = length - 2; i >= 0; --i)
        out.append(char(static_cast<unsigned char>(size >> (8 * i))));
}

void appendShortSize(QByteArray& out, quint64 size)
{
    // Picks the fewest bytes whose 7 value bits each hold the size below the all-ones value: 126
    // fits one byte, 127 needs two.
    int length = 1;
    // All ones is reserved for "unknown".
    while (length < kLongSize && size >= (quint64(1) << (7 * length)) - 1)
        ++length;
    appendSize(out, size, length);
}

QByteArray element(quint32 id, const QByteArray& payload)
{
    QByteArray out;
    appendId(out, id);
    appendShortSize(out, quint64(payload.size()));
    out.append(payload);
    return out;
}

QByteArray unsignedElement(quint32 id, quint64 value)
{
    QByteArray bytes;
    do {
        // Big-endian with no leading zero bytes but at least one byte, so 0 is a single zero byte
        // and 1000000 takes three bytes.
        bytes.prepend(char(static_cast<unsigned char>(value)));
        value >>= 8;
    } while (value != 0);
    return element(id, bytes);
}

QByteArray textElement(quint32 id, const char* text)
{
    return element(id, QByteArray(text));
}

} // namespace

QByteArray header(QSize size)
{
    QByteArray out =
        element(kEbml, unsignedElement(kEbmlVersion, 1) + unsignedElement(kEbmlReadVersion, 1) +
                           unsignedElement(kEbmlMaxIdLength, 4) + unsignedElement(kEbmlMaxSizeLength, kLongSize) +
                           textElement(kDocType, "matroska") + unsignedElement(kDocTypeVersion, 4) +
                           unsignedElement(kDocTypeReadVersion, 2));
    // A segment of unknown size: the stream is written before its length is known.
    appendId(out, kSegment);
    // A size field of length 8 with every value bit set: the marker byte 0x01 and seven 0xFF
    // bytes.
    out.append(char(0x01)).append(QByteArray(7, char(0xFF)));
    // A timestamp scale of 1000000 nanoseconds makes every cluster timestamp and block duration
    // count milliseconds.
    out += element(kInfo, unsignedElement(kTimestampScale, 1000000) + textElement(kMuxingApp, "Cellwright") +
                              textElement(kWritingApp, "Cellwright"));
    const QByteArray video = unsignedElement(kPixelWidth, quint64(size.width())) +
                             unsignedElement(kPixelHeight, quint64(size.height())) + textElement(kColourSpace, "RGBA");
    out += element(kTracks, element(kTrackEntry, unsignedElement(kTrackNumber, kVideoTrack) +
                                                     unsignedElement(kTrackUid, 1) + unsignedElement(kTrackType, 1) +
                                                     textElement(kCodecId, "V_UNCOMPRESSED") + element(kVideo, video)));
    return out;
}

QByteArray frameHeader(qint64 startMs, qint64 durationMs, qint64 pictureBytes)
{
    // One cluster per picture, so that every block sits at its cluster's time.
    const QByteArray duration = unsignedElement(kBlockDuration, quint64(durationMs));
    // Only headers are built here, but their sizes count the picture that follows. For a 2x2
    // picture (16 bytes) shown for 100 ms from 0, the block is 20 bytes, the group 3 + 13 - 4 + 20
    // = 32 and the cluster 3 + 9 + 32 = 44, and 40 header bytes are returned.
    const qint64 blockBytes = kBlockPrefix + pictureBytes;
    QByteArray block;
    appendId(block, kBlock);
    appendSize(block, quint64(blockBytes), kLongSize);
    // Track 1 as the one-byte number 0x81, a relative time of 0 because the block starts its own
    // cluster, and no flags.
    block.append(char(0x80 | kVideoTrack)).append(char(0)).append(char(0)).append(char(0));
    // block holds the block's id, size field and prefix, so taking away the prefix and adding
    // blockBytes gives the whole block element.
    const qint64 groupBytes = duration.size() + block.size() - kBlockPrefix + blockBytes;
    QByteArray group;
    appendId(group, kBlockGroup);
    appendSize(group, quint64(groupBytes), kLongSize);
    const QByteArray timestamp = unsignedElement(kTimestamp, quint64(startMs));
    const qint64 clusterBytes = timestamp.size() + group.size() + groupBytes;

    QByteArray out;
    appendId(out, kCluster);
    appendSize(out, quint64(clusterBytes), kLongSize);
    out += timestamp;
    out += group;
    out += duration;
    out += block;
    return out;
}

} // namespace Cellwright::TimedFrames
