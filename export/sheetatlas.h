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
    Hash,  // JSON, frames keyed by name (Phaser, PixiJS)
    Array, // JSON, frames in order (Phaser, PixiJS)
    Godot, // a Godot 4 SpriteFrames resource
};

// "hash", "array" or "godot"; None for anything else, "none" and "" included.
Format formatNamed(const QString& name);
// The format a data file's extension implies: .json a hash, .tres Godot's.
Format formatForExtension(const QString& path);

// `given` when it is not empty; otherwise the sheet's path with the format's
// extension (.json, .tres) in place of its own.
QString dataPathFor(const QString& sheetPath, Format format, const QString& given = {});

// One data file of a sheet export: where it goes and what it holds.
struct DataFile
{
    QString path;
    QByteArray text;
};

// The data files describing `sheet` in `format`: its pages are the pictures
// at `pagePaths` (in page order), and `dataPath` is the data file asked for.
// Each file refers to the pictures by paths relative to its own folder.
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
