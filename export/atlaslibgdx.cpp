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
        text += QLatin1Char('\n') + lineName(sheet.pages.at(page).imageName);
        text += QStringLiteral("\nsize: %1, %2\nformat: RGBA8888\nfilter: Nearest, Nearest\nrepeat: none\n")
                    .arg(sheet.pages.at(page).size.width())
                    .arg(sheet.pages.at(page).size.height());
        for (int place : framesOnPage(sheet, page)) {
            const Frame& frame = sheet.frames.at(place);
            // libGDX counts the offset from the bottom of the box.
            const int fromBottom = frame.box.height() - frame.offset.y() - frame.stored.height();
            // The name goes in as it is: a "%1" in it stays.
            text += region;
            text += QStringLiteral("\n  rotate: false\n  xy: %1, %2\n  size: %3, %4\n  orig: %5, %6\n"
                                   "  offset: %7, %8\n  index: %9\n")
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
