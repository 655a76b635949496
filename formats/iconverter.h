#pragma once

#include "formats/supported.h"

#include <QUrl>
#include <optional>

namespace Cellwright {

class Image;

// Reads and writes one family of file formats. Neither open nor save returns a
// status: a converter posts its own error records, and callers that must know
// whether a file was read ask the concrete converter.
class IConverter
{
public:
    virtual Supported supports(bool all) const = 0;
    virtual void save(const QUrl& url, const Image& image, const std::optional<unsigned int>& bitDepth) const = 0;
    virtual void open(const QUrl& url) = 0;
    virtual void work();
    virtual ~IConverter();
};

} // namespace Cellwright
