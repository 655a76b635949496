#pragma once

#include <QString>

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

} // namespace Cellwright
