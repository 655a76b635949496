/*
 * Registers the movie and animation extensions as a converter whose open and save abort the
 * program, and tells which ffmpeg demuxer reads each extension. supports() builds the eleven
 * format descriptors and leaves the choice among them to Supported::filtered. The static lookups
 * lower-case the extension before they consult one shared table, so "MP4" and "mp4" get the same
 * answer. getFFMPEGIC fetches the converter from the registry once and returns that same pointer
 * from then on.
 */
#include "formats/ffmpegconverter.h"

#include "formats/converters.h"

#include <QHash>
#include <QtGlobal>

namespace Cellwright {

namespace {

// Each movie extension and the demuxer that must read it. Naming the demuxer
// keeps ffmpeg from guessing a format from the content: a playlist saved as
// "clip.avi" would otherwise make it open other files.
const QHash<QString, QString>& demuxers()
{
    // Built on the first call and kept for the program's life; C++ makes the initialization of a
    // local static thread-safe. Several extensions share a demuxer: mp4, mov, m4v, m4a and 3gp all
    // go to "mov", and mpg and mpg2 to "mpeg".
    static const QHash<QString, QString> table{
        {QStringLiteral("gif"), QStringLiteral("gif")},     {QStringLiteral("mp4"), QStringLiteral("mov")},
        {QStringLiteral("apng"), QStringLiteral("apng")},   {QStringLiteral("mov"), QStringLiteral("mov")},
        {QStringLiteral("m4v"), QStringLiteral("mov")},     {QStringLiteral("m4a"), QStringLiteral("mov")},
        {QStringLiteral("avi"), QStringLiteral("avi")},     {QStringLiteral("mpg"), QStringLiteral("mpeg")},
        {QStringLiteral("mpg2"), QStringLiteral("mpeg")},   {QStringLiteral("mkv"), QStringLiteral("matroska")},
        {QStringLiteral("3gp"), QStringLiteral("mov")},
    };
    return table;
}

} // namespace

Supported FFmpegConverter::supports(bool all) const
{
    // The descriptors are made anew on every call; which of them survive depends on `all`, as
    // Supported::filtered decides.
    const Supported formats{
        std::make_shared<Supported::MF_GIF>(),  std::make_shared<Supported::MF_MP4>(),
        std::make_shared<Supported::MF_APNG>(), std::make_shared<Supported::MF_MOV>(),
        std::make_shared<Supported::MF_M4V>(),  std::make_shared<Supported::MF_M4A>(),
        std::make_shared<Supported::MF_AVI>(),  std::make_shared<Supported::MF_MPG>(),
        std::make_shared<Supported::MF_MPG2>(), std::make_shared<Supported::MF_MKV>(),
        std::make_shared<Supported::MF_3GP>(),
    };
    return formats.filtered(all);
}

void FFmpegConverter::save(const QUrl& url, const Image&, const std::optional<unsigned int>&) const
{
    qFatal("FFmpegConverter::save(%s): movies are written by the movie export only", qPrintable(url.toString()));
}

void FFmpegConverter::open(const QUrl& url)
{
    qFatal("FFmpegConverter::open(%s): movies are read by frame extraction only", qPrintable(url.toString()));
}

bool FFmpegConverter::isFileTypeSupported(QString extension)
{
    // Example: "MKV" becomes "mkv", which is a key, so the answer is true; "png" is no key, so it
    // is false.
    return demuxers().contains(extension.toLower());
}

QString FFmpegConverter::demuxerFor(const QString& extension)
{
    // QHash::value returns a default-constructed, empty QString for a missing key, which is how a
    // non-movie extension gets an empty answer.
    return demuxers().value(extension.toLower());
}

std::shared_ptr<FFmpegConverter> getFFMPEGIC()
{
    // The registry lookup runs only on the first call; every later call returns the same pointer,
    // even one that was null then.
    static std::shared_ptr<FFmpegConverter> pConverter = Converters::getConverter<FFmpegConverter>("MovieConverter");
    return pConverter;
}

} // namespace Cellwright
