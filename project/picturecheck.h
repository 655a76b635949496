#pragma once

#include "project/projectarchive.h"

#include <QString>

#include <optional>

namespace Cellwright::PictureCheck {

// Whether `path` is a regular file whose first bytes are those of a picture
// format the program reads: what opening a project asks of the pictures its
// frames name, before anything decodes them. Never waits on the file.
bool looksLikePicture(const QString& path);

// A picture that may be copied into a project: the file as it was checked,
// or the reason it may not, in short words for a list ("not a picture", "a
// named pipe", "missing", "larger than 801 MB").
struct Verdict
{
    std::optional<FileIdentity> file;
    QString reason;
};

// Checks `path` by its content, never by its name: a regular file of at most
// `largest` bytes, of a picture format, whose header reads as a picture
// within the sizes the program decodes. PNG, JPEG and WebP headers are read
// here; any other picture is decoded in the decoder process, as every
// picture of those formats is. What is not a picture never goes into a
// project, where it would travel to whoever the project is sent to.
Verdict checkForStoring(const QString& path, long long largest);

} // namespace Cellwright::PictureCheck
