#include "export/atlasdata.h"

namespace Cellwright::AtlasData {

namespace {

// A name on a line of its own: the readers trim it, and a colon would make
// the newer ones take it for a field.
QString lineName(const QString& text)
{
    QString name = text;
    for (QChar& c : name) {
        if (c == QLatin1Char(':'))
            c = QLatin1Char('_');
        else if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("frame") : name;
}

} // namespace

QByteArray libgdxAtlas(const Sheet& sheet)
{
    QString text;
    const QString region = lineName(sheet.tagName);
    for (int page = 0; page < sheet.pages.size(); ++page) {
        // Every page starts after an empty line, as libGDX's packer writes them.
        text += QStringLiteral("\n%1\nsize: %2, %3\nformat: RGBA8888\nfilter: Nearest, Nearest\nrepeat: none\n")
                    .arg(lineName(sheet.pages.at(page).imageName))
                    .arg(sheet.pages.at(page).size.width())
                    .arg(sheet.pages.at(page).size.height());
        for (int place : framesOnPage(sheet, page)) {
            const Frame& frame = sheet.frames.at(place);
            // libGDX counts the offset from the bottom of the box.
            const int fromBottom = frame.box.height() - frame.offset.y() - frame.stored.height();
            text += QStringLiteral("%1\n  rotate: false\n  xy: %2, %3\n  size: %4, %5\n  orig: %6, %7\n"
                                   "  offset: %8, %9\n  index: %10\n")
                        .arg(region)
                        .arg(frame.stored.x())
                        .arg(frame.stored.y())
                        .arg(frame.stored.width())
                        .arg(frame.stored.height())
                        .arg(frame.box.width())
                        .arg(frame.box.height())
                        .arg(frame.offset.x())
                        .arg(fromBottom)
                        .arg(place);
        }
    }
    return text.toUtf8();
}

} // namespace Cellwright::AtlasData
