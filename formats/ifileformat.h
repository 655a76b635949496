#pragma once

#include <QString>

namespace Cellwright {

// What the program knows about one file format: its names, its identifier and
// what it can be written with. Implementations are stateless constants.
class IFileFormat
{
public:
    virtual int getMediaFormat() const = 0;
    virtual QString getFriendlyName() const = 0;
    virtual QString getDialogueName() const = 0;
    virtual QString getExt() const = 0;
    virtual bool isMovie() const = 0;
    virtual bool canSave() const = 0;
    virtual bool supports32bit() const = 0;
    virtual bool supports24bit() const = 0;
    virtual bool supports16bit() const = 0;
    virtual bool supports8bit() const = 0;
    virtual bool supports1bit() const = 0;
    virtual ~IFileFormat() = default;
};

} // namespace Cellwright
