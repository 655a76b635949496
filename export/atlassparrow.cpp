#include "export/atlasdata.h"

#include <algorithm>

namespace Cellwright::AtlasData {

namespace {

// An attribute value between double quotes. Line breaks and tabs are kept as
// character references (a parser turns literal ones into spaces); other
// control characters cannot appear in XML 1.0 at all.
QString attribute(const QString& text)
{
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': escaped += QLatin1String("&amp;"); break;
        case '<': escaped += QLatin1String("&lt;"); break;
        case '>': escaped += QLatin1String("&gt;"); break;
        case '"': escaped += QLatin1String("&quot;"); break;
        case '\n': escaped += QLatin1String("&#10;"); break;
        case '\r': escaped += QLatin1String("&#13;"); break;
        case '\t': escaped += QLatin1String("&#9;"); break;
        default:
            if (c.unicode() >= 0x20)
                escaped += c;
        }
    }
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QByteArray sparrowXml(const Sheet& sheet, int page)
{
    const Page picture = sheet.pages.value(page);
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<TextureAtlas imagePath=%1 width=\"%2\" height=\"%3\">\n")
                       .arg(attribute(picture.imageName))
                       .arg(picture.size.width())
                       .arg(picture.size.height());
    const QString prefix = sheet.tagName.isEmpty() ? QStringLiteral("frame") : sheet.tagName;
    // Numbers of one width, so that names sort in the frames' order.
    const int digits = std::max(4, int(QString::number(std::max(0, int(sheet.frames.size()) - 1)).size()));
    for (int place : framesOnPage(sheet, page)) {
        const Frame& frame = sheet.frames.at(place);
        // x, y, width and height cover the pixels as stored; the frame
        // attributes describe the upright box, its corner relative to them.
        const QSize stored = frame.rotated ? frame.stored.size().transposed() : frame.stored.size();
        text += QStringLiteral("  <SubTexture name=%1 x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\" frameX=\"%6\" "
                               "frameY=\"%7\" frameWidth=\"%8\" frameHeight=\"%9\"")
                    .arg(attribute(prefix + QStringLiteral("%1").arg(place, digits, 10, QLatin1Char('0'))))
                    .arg(frame.stored.x())
                    .arg(frame.stored.y())
                    .arg(stored.width())
                    .arg(stored.height())
                    .arg(-frame.offset.x())
                    .arg(-frame.offset.y())
                    .arg(frame.box.width())
                    .arg(frame.box.height());
        text += frame.rotated ? QStringLiteral(" rotated=\"true\"/>\n") : QStringLiteral("/>\n");
    }
    text += QStringLiteral("</TextureAtlas>\n");
    return text.toUtf8();
}

} // namespace Cellwright::AtlasData
