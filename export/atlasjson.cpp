/*
 * Writes TexturePacker-style JSON. frameJson describes one frame and metaJson describes the
 * picture and its one tag. hashJson and arrayJson assemble frames, animations and meta for one
 * page through document, while phaserMultiAtlas builds one texture entry per page.
 */
#include "export/atlasdata.h"

#include "core/keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Cellwright::AtlasData {

namespace {

QJsonObject rectJson(const QRect& rect)
{
    return {{QStringLiteral("x"), rect.x()},
            {QStringLiteral("y"), rect.y()},
            {QStringLiteral("w"), rect.width()},
            {QStringLiteral("h"), rect.height()}};
}

QJsonObject sizeJson(const QSize& size)
{
    return {{QStringLiteral("w"), size.width()}, {QStringLiteral("h"), size.height()}};
}

// TexturePacker's frame: `frame` keeps the upright size even when the pixels
// are stored turned, and loaders swap it themselves.
QJsonObject frameJson(const Sheet& sheet, const Frame& frame)
{
    // trimmed is true when the stored width or height differs from the box's.
    return {{QStringLiteral("frame"), rectJson(frame.stored)},
            {QStringLiteral("rotated"), frame.rotated},
            {QStringLiteral("trimmed"), frame.stored.size() != frame.box},
            {QStringLiteral("spriteSourceSize"), rectJson(QRect(frame.offset, frame.stored.size()))},
            {QStringLiteral("sourceSize"), sizeJson(frame.box)},
            {QStringLiteral("duration"), frameDurationMs(sheet, frame)}};
}

QJsonObject metaJson(const Sheet& sheet, int page, int frameCount, const QStringList& relatedPacks)
{
    // The tag runs over this file's own frames from index 0; an empty page still gets "to": 0.
    const QJsonObject tag{{QStringLiteral("name"), sheet.tagName},
                          {QStringLiteral("from"), 0},
                          {QStringLiteral("to"), std::max(0, frameCount - 1)},
                          {QStringLiteral("direction"), QStringLiteral("forward")}};
    // The same data from the window and the command line, whichever program wrote it.
    QJsonObject meta{{QStringLiteral("app"), QStringLiteral("cellwright")},
                     {QStringLiteral("version"), applicationVersion},
                     {QStringLiteral("image"), sheet.pages.value(page).imageName},
                     {QStringLiteral("format"), QStringLiteral("RGBA8888")},
                     {QStringLiteral("size"), sizeJson(sheet.pages.value(page).size)},
                     {QStringLiteral("scale"), QStringLiteral("1")},
                     {QStringLiteral("frameTags"), QJsonArray{tag}}};
    // The key is omitted, rather than written empty, when no related packs are given.
    if (!relatedPacks.isEmpty())
        meta.insert(QStringLiteral("related_multi_packs"), QJsonArray::fromStringList(relatedPacks));
    return meta;
}

// PixiJS plays the frames listed under an animation's name in order.
QJsonObject animationsJson(const Sheet& sheet, const QStringList& names)
{
    return {{sheet.tagName, QJsonArray::fromStringList(names)}};
}

QStringList namesOf(const Sheet& sheet)
{
    QStringList names;
    for (const Frame& frame : sheet.frames)
        names.append(frame.name);
    // Names are made unique over the whole sheet before any page is picked. A frame therefore has
    // the same name in every file, and a frame's place in the sheet indexes this list.
    return uniqueNames(names);
}

QByteArray document(const QJsonValue& frames, const QJsonObject& animations, const QJsonObject& meta)
{
    // QJsonObject writes its keys sorted, so "animations" comes out before "frames" and "meta".
    return QJsonDocument(QJsonObject{{QStringLiteral("frames"), frames},
                                     {QStringLiteral("animations"), animations},
                                     {QStringLiteral("meta"), meta}})
        .toJson(QJsonDocument::Indented);
}

// Array frames in order, each named by `nameOf(place in the list)`.
template <typename NameOf> QJsonArray framesArray(const Sheet& sheet, const QList<int>& places, NameOf nameOf)
{
    QJsonArray frames;
    for (int i = 0; i < places.size(); ++i) {
        QJsonObject frame = frameJson(sheet, sheet.frames.at(places.at(i)));
        // The filename goes inside each frame object, since an array has no keys to name its
        // frames by.
        frame.insert(QStringLiteral("filename"), nameOf(i));
        frames.append(frame);
    }
    return frames;
}

} // namespace

QByteArray hashJson(const Sheet& sheet, int page, const QStringList& relatedPacks)
{
    const QStringList allNames = namesOf(sheet);
    const QList<int> places = framesOnPage(sheet, page);
    QJsonObject frames;
    QStringList names;
    for (int place : places) {
        // The keys are unique because they come from namesOf. QJsonObject orders them by name, so
        // the play order lives in "animations".
        frames.insert(allNames.at(place), frameJson(sheet, sheet.frames.at(place)));
        names.append(allNames.at(place));
    }
    return document(frames, animationsJson(sheet, names), metaJson(sheet, page, places.size(), relatedPacks));
}

QByteArray arrayJson(const Sheet& sheet, int page, const QStringList& relatedPacks)
{
    const QList<int> places = framesOnPage(sheet, page);
    QStringList names;
    // Names restart at "0" on every page: frames at places 3 and 4 of page 1 become "0" and "1".
    for (int i = 0; i < places.size(); ++i)
        names.append(QString::number(i));
    // The same names feed both the frames' filenames and the animation list, so the two always
    // agree.
    return document(framesArray(sheet, places, [&names](int i) { return names.at(i); }), animationsJson(sheet, names),
                    metaJson(sheet, page, places.size(), relatedPacks));
}

QByteArray phaserMultiAtlas(const Sheet& sheet)
{
    QJsonArray textures;
    for (int page = 0; page < sheet.pages.size(); ++page) {
        const QList<int> places = framesOnPage(sheet, page);
        // Here scale is the number 1, whereas the single-page meta writes the string "1".
        textures.append(QJsonObject{{QStringLiteral("image"), sheet.pages.at(page).imageName},
                                    {QStringLiteral("format"), QStringLiteral("RGBA8888")},
                                    {QStringLiteral("size"), sizeJson(sheet.pages.at(page).size)},
                                    {QStringLiteral("scale"), 1},
                                    {QStringLiteral("frames"), framesArray(sheet, places, [&places](int i) {
                                         // Frames are named by their place in the whole sheet:
                                         // page 1's frames at places 3 and 4 stay "3" and "4".
                                         return QString::number(places.at(i));
                                     })}});
    }
    // The multi-atlas meta carries only the app name and its version.
    const QJsonObject meta{{QStringLiteral("app"), QStringLiteral("cellwright")},
                           {QStringLiteral("version"), applicationVersion}};
    return QJsonDocument(QJsonObject{{QStringLiteral("textures"), textures}, {QStringLiteral("meta"), meta}})
        .toJson(QJsonDocument::Indented);
}

} // namespace Cellwright::AtlasData
