/*
 * Helpers the atlas writers share: names made unique, frame durations, and the frames of one page.
 */
#include "export/atlasdata.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace Cellwright::AtlasData {

QStringList uniqueNames(const QStringList& names)
{
    QHash<QString, int> seen;
    QStringList unique;
    for (const QString& name : names) {
        QString candidate = name;
        const QFileInfo info(name);
        const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
        const QString stem = name.left(name.size() - suffix.size());
        // seen only ever holds 1, so numbering starts at 2 and counts up past names already taken:
        // a third "walk.png" tries "walk-2.png", then takes "walk-3.png".
        for (int number = seen.value(name, 1); seen.contains(candidate); ++number)
            candidate = QStringLiteral("%1-%2%3").arg(stem).arg(number + 1).arg(suffix);
        seen.insert(candidate, 1);
        unique.append(candidate);
    }
    return unique;
}

int frameDurationMs(const Sheet& sheet, const Frame& frame)
{
    if (frame.durationMs > 0)
        return frame.durationMs;
    // At 12 frames per second, 1000 / 12 is 83.33, which rounds to 83.
    return sheet.framesPerSecond > 0 ? int(std::lround(1000.0 / sheet.framesPerSecond)) : 0;
}

QList<int> framesOnPage(const Sheet& sheet, int page)
{
    QList<int> places;
    for (int i = 0; i < sheet.frames.size(); ++i) {
        if (sheet.frames.at(i).page == page)
            places.append(i);
    }
    return places;
}

} // namespace Cellwright::AtlasData
