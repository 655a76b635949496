#include "export/atlasdata.h"

#include <QRegularExpression>

#include <algorithm>

namespace Cellwright::AtlasData {

namespace {

// An attribute value between double quotes. Line breaks and tabs are kept as
// character references (a parser turns literal ones into spaces); other
// control characters cannot appear in XML 1.0 at all.
QString attribute(const QString& text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QLatin1String("&#10;"))
        .replace(QLatin1Char('\r'), QLatin1String("&#13;"))
        .replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    escaped.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QByteArray sparrowXml(const Sheet& sheet, int page)
{
    const Page picture = sheet.pages.value(page);
    // Names are put in last, so that a "%1" in one stays as it is.
    QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextureAtlas imagePath=") +
        attribute(picture.imageName) +
        QStringLiteral(" width=\"%1\" height=\"%2\">\n").arg(picture.size.width()).arg(picture.size.height());
    const QString prefix = sheet.tagName.isEmpty() ? QStringLiteral("frame") : sheet.tagName;
    // Numbers of one width, so that names sort in the frames' order.
    const int digits = std::max(4, int(QString::number(std::max(0, int(sheet.frames.size()) - 1)).size()));
    for (int place : framesOnPage(sheet, page)) {
        const Frame& frame = sheet.frames.at(place);
        // x, y, width and height cover the pixels as stored; the frame
        // attributes describe the upright box, its corner relative to them.
        const QSize stored = frame.rotated ? frame.stored.size().transposed() : frame.stored.size();
        text += QStringLiteral("  <SubTexture name=") +
                attribute(prefix + QStringLiteral("%1").arg(place, digits, 10, QLatin1Char('0')));
        text += QStringLiteral(" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" frameX=\"%5\" frameY=\"%6\" "
                               "frameWidth=\"%7\" frameHeight=\"%8\"")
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
