#include "export/atlasdata.h"

#include <cmath>

namespace Cellwright::AtlasData {

namespace {

// Godot's text resources quote strings as C does.
QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// A float as Godot writes one: always with a decimal point ("12.0", "0.96").
QString real(double value)
{
    QString text = QString::number(value, 'g', 10);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString pageId(int page)
{
    return QStringLiteral("%1_sheet").arg(page + 1);
}

} // namespace

QByteArray godotSpriteFrames(const Sheet& sheet)
{
    const double speed = sheet.framesPerSecond > 0 ? sheet.framesPerSecond : 1.0;
    QString text = QStringLiteral("[gd_resource type=\"SpriteFrames\" load_steps=%1 format=3]\n\n")
                       .arg(sheet.frames.size() + sheet.pages.size() + 1);
    for (int page = 0; page < sheet.pages.size(); ++page) {
        text += QStringLiteral("[ext_resource type=\"Texture2D\" path=%1 id=\"%2\"]\n\n")
                    .arg(quoted(sheet.pages.at(page).imageName), pageId(page));
    }
    QStringList entries;
    for (int i = 0; i < sheet.frames.size(); ++i) {
        const Frame& frame = sheet.frames.at(i);
        // The margin puts the stored pixels back where they lie in their box.
        // Frames may touch in the sheet: clipping keeps a filtered frame from
        // taking in its neighbours' edges.
        text += QStringLiteral("[sub_resource type=\"AtlasTexture\" id=\"AtlasTexture_%1\"]\n"
                               "atlas = ExtResource(\"%2\")\n"
                               "region = Rect2(%3, %4, %5, %6)\n"
                               "margin = Rect2(%7, %8, %9, %10)\n"
                               "filter_clip = true\n\n")
                    .arg(i + 1)
                    .arg(pageId(frame.page))
                    .arg(frame.stored.x())
                    .arg(frame.stored.y())
                    .arg(frame.stored.width())
                    .arg(frame.stored.height())
                    .arg(frame.offset.x())
                    .arg(frame.offset.y())
                    .arg(frame.box.width() - frame.stored.width())
                    .arg(frame.box.height() - frame.stored.height());
        // Godot shows a frame for its duration divided by the animation's speed.
        const double relative = frame.durationMs > 0 ? frame.durationMs * speed / 1000.0 : 1.0;
        entries.append(QStringLiteral("{\n\"duration\": %1,\n\"texture\": SubResource(\"AtlasTexture_%2\")\n}")
                           .arg(real(relative))
                           .arg(i + 1));
    }
    text += QStringLiteral("[resource]\nanimations = [{\n\"frames\": [%1],\n\"loop\": true,\n\"name\": &\"default\",\n"
                           "\"speed\": %2\n}]\n")
                .arg(entries.join(QStringLiteral(", ")), real(speed));
    return text.toUtf8();
}

} // namespace Cellwright::AtlasData
