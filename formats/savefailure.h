#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Cellwright {

// What went wrong in a save: the error record's title and description, and
// the reason alone (in plain words, empty when there is none to give) for
// callers that report it in their own words.
struct SaveFailure
{
    QString title;
    QString description;
    QString reason;
};

// A picture encoded for a file that is not written yet: the file's bytes, or
// why there are none.
struct EncodedPicture
{
    QByteArray bytes;
    std::optional<SaveFailure> failure;
};

} // namespace Cellwright
