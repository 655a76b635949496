#pragma once

#include "formats/iconverter.h"

#include <QString>

#include <memory>

namespace Cellwright {

// Stands for the movie and animation formats in the converter registry.
// Those files are never decoded or encoded in the program: frame extraction
// and movie export run the ffmpeg program instead.
class FFmpegConverter : public IConverter
{
public:
    Supported supports(bool all) const override;
    // Not supported: movies are read only by frame extraction and written only
    // by the movie export. A call is a programming error and aborts.
    void save(const QUrl& url, const Image& image, const std::optional<unsigned int>& bitDepth) const override;
    void open(const QUrl& url) override;

    static bool isFileTypeSupported(QString extension);
    // The ffmpeg demuxer that reads files of `extension` (lower case), or an
    // empty text for an extension that is not a movie format.
    static QString demuxerFor(const QString& extension);
};

// The shared movie converter, registered as "MovieConverter".
std::shared_ptr<FFmpegConverter> getFFMPEGIC();

} // namespace Cellwright
