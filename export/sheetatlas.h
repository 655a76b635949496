#pragma once

#include "export/atlasdata.h"
#include "formats/filereplacement.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Cellwright::SheetAtlas {

// The data file a sheet export may write beside the sheet, for game engines.
enum class Format
{
    None,
    Hash,        // JSON, frames keyed by name (Phaser, PixiJS)
    Array,       // JSON, frames in order (Phaser, PixiJS)
    Godot,       // a Godot 4 SpriteFrames resource
    Sparrow,     // Starling/Sparrow TextureAtlas XML
    Libgdx,      // a libGDX/Spine .atlas
    PhaserMulti, // Phaser 3's multi-atlas JSON
};

// "hash", "array", "godot", "sparrow", "libgdx" or "phaser-multi"; None for
// anything else, "none" and "" included.
Format formatNamed(const QString& name);
// The name `formatNamed` takes for `format` ("" for None).
QString formatName(Format format);
// The format a data file's extension implies: .json a hash, .tres Godot's,
// .xml Sparrow's, .atlas libGDX's.
Format formatForExtension(const QString& path);
// Whether the format can describe frames stored turned 90 degrees (as
// `AtlasData::Frame::rotated` turns them): the hash and array forms (PixiJS
// turns them back; Phaser 3 draws turned frames mirrored, so they are for
// PixiJS only) and Sparrow can; the Phaser multi-atlas is Phaser's alone,
// Godot's AtlasTexture cannot turn, and libGDX turns them the other way.
bool allowsRotation(Format format);

// `given` when it is not empty; otherwise the sheet's path with the format's
// extension (.json, .tres, .xml, .atlas) in place of its own.
QString dataPathFor(const QString& sheetPath, Format format, const QString& given = {});

// The file of one page of a sheet on several pages, its picture or, where a
// form keeps a file per page, its data: `path` with the page's number before
// its extension ("walk.json", 1: "walk-1.json").
QString pagePath(const QString& path, int page);
// Whether `format` keeps one data file per page of a sheet on several pages.
bool filePerPage(Format format);

// One data file of a sheet export: where it goes and what it holds.
struct DataFile
{
    QString path;
    QByteArray text;
};

// The data files describing `sheet` in `format`: its pages are the pictures
// at `pagePaths` (in page order), and `dataPath` is the data file asked for.
// Each file refers to the pictures by paths relative to its own folder.
// A sheet on one page has the one file at `dataPath`. On several pages, the
// hash, array and Sparrow forms have one file per page, named after
// `dataPath` with the page's number ("walk.json" gives "walk-0.json",
// "walk-1.json", ..., beside the pages NAME-0.png, ... the sheet export
// writes), each JSON file naming the others in meta.related_multi_packs, so
// that PixiJS loading the first loads them all; phaser-multi, libGDX and
// Godot list every page in the one file at `dataPath`.
QList<DataFile> dataFiles(Format format, AtlasData::Sheet sheet, const QStringList& pagePaths, const QString& dataPath);

// `text` written and flushed beside `dataPath`, to be put in place together
// with the sheet it describes; or the reason it could not be.
struct StagedData
{
    std::shared_ptr<FileReplacement> replacement;
    QString problem;
};
StagedData stage(const QString& dataPath, const QByteArray& text);

} // namespace Cellwright::SheetAtlas
