/*
 * Maps atlas data formats to and from their names and extensions, derives a sheet export's data
 * file paths, builds each file's text through AtlasData, and stages that text without replacing
 * anything yet. One table of format, name and extension serves the name lookups and the default
 * extension. formatForExtension keeps its own list, in which .json means the hash form. dataFiles
 * chooses between one file and one per page, and stage writes one of its results so the caller can
 * place it together with the sheet.
 */
#include "export/sheetatlas.h"

#include "formats/filereplacement.h"
#include "formats/saveplaceproblem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Cellwright::SheetAtlas {

namespace {

struct Named
{
    Format format;
    const char* name;
    const char* extension;
};

// Lookups take the first match in this order. Array and PhaserMulti share .json with Hash, so no
// extension leads back to them.
constexpr Named formats[] = {
    {Format::Hash, "hash", ".json"},      {Format::Array, "array", ".json"},
    {Format::Godot, "godot", ".tres"},    {Format::Sparrow, "sparrow", ".xml"},
    {Format::Libgdx, "libgdx", ".atlas"}, {Format::PhaserMulti, "phaser-multi", ".json"},
};

QString extensionOf(Format format)
{
    for (const Named& named : formats) {
        if (named.format == format)
            return QLatin1String(named.extension);
    }
    return {};
}

QByteArray onePageText(Format format, const AtlasData::Sheet& sheet, int page, const QStringList& related)
{
    switch (format) {
    case Format::Hash:
        return AtlasData::hashJson(sheet, page, related);
    case Format::Array:
        return AtlasData::arrayJson(sheet, page, related);
    case Format::Sparrow:
        return AtlasData::sparrowXml(sheet, page);
    default:
        break;
    }
    return {};
}

} // namespace

Format formatNamed(const QString& name)
{
    for (const Named& named : formats) {
        if (name == QLatin1String(named.name))
            return named.format;
    }
    return Format::None;
}

QString formatName(Format format)
{
    for (const Named& named : formats) {
        if (named.format == format)
            return QLatin1String(named.name);
    }
    return {};
}

Format formatForExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("json"))
        return Format::Hash;
    if (suffix == QLatin1String("tres"))
        return Format::Godot;
    if (suffix == QLatin1String("xml"))
        return Format::Sparrow;
    if (suffix == QLatin1String("atlas"))
        return Format::Libgdx;
    return Format::None;
}

bool allowsRotation(Format format)
{
    return format == Format::Hash || format == Format::Array || format == Format::Sparrow;
}

QString pagePath(const QString& path, int page)
{
    const QFileInfo info(path);
    // For "walk.json" and page 1, suffix is ".json" and stem "walk", giving walk-1.json in the
    // same folder; "a.b.json" keeps "a.b" because only the last suffix is split off.
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    const QString stem = info.fileName().left(info.fileName().size() - suffix.size());
    return info.dir().filePath(stem + QStringLiteral("-%1").arg(page) + suffix);
}

bool filePerPage(Format format)
{
    return format == Format::Hash || format == Format::Array || format == Format::Sparrow;
}

QString dataPathFor(const QString& sheetPath, Format format, const QString& given)
{
    if (!given.isEmpty() || format == Format::None)
        return given;
    const QFileInfo sheet(sheetPath);
    // A name without a suffix is kept whole, and the format's extension is appended to it.
    const QString stem = sheet.suffix().isEmpty() ? sheet.fileName() : sheet.completeBaseName();
    return sheet.dir().filePath(stem + extensionOf(format));
}

QList<DataFile> dataFiles(Format format, AtlasData::Sheet sheet, const QStringList& pagePaths, const QString& dataPath)
{
    if (format == Format::None)
        return {};
    const QDir dataFolder(QFileInfo(dataPath).absolutePath());
    // Page names become relative to the data file's folder, so the data and the pages can move
    // together. The loop stops at the shorter list.
    for (int page = 0; page < sheet.pages.size() && page < pagePaths.size(); ++page)
        sheet.pages[page].imageName = dataFolder.relativeFilePath(QFileInfo(pagePaths.at(page)).absoluteFilePath());
    if (!filePerPage(format)) {
        if (format == Format::Godot)
            return {{dataPath, AtlasData::godotSpriteFrames(sheet)}};
        if (format == Format::Libgdx)
            return {{dataPath, AtlasData::libgdxAtlas(sheet)}};
        return {{dataPath, AtlasData::phaserMultiAtlas(sheet)}};
    }
    // A single page keeps the path asked for, not a numbered one.
    if (sheet.pages.size() <= 1)
        return {{dataPath, onePageText(format, sheet, 0, {})}};
    QStringList names;
    for (int page = 0; page < sheet.pages.size(); ++page)
        names.append(QFileInfo(pagePath(dataPath, page)).fileName());
    QList<DataFile> files;
    for (int page = 0; page < sheet.pages.size(); ++page) {
        // Each page's file names every other page's file but not its own: of three, walk-1.json
        // gets walk-0.json and walk-2.json.
        QStringList related = names;
        related.removeAt(page);
        files.append({pagePath(dataPath, page), onePageText(format, sheet, page, related)});
    }
    return files;
}

StagedData stage(const QString& dataPath, const QByteArray& text)
{
    auto replacement = std::make_shared<FileReplacement>(
        dataPath, QFileInfo(dataPath).suffix().isEmpty() ? QStringLiteral("temp") : QFileInfo(dataPath).suffix());
    const auto problem = [&replacement, &dataPath] {
        return replacement->failure() ? savePlaceProblem(*replacement->failure(), dataPath)
                                      : QCoreApplication::translate("SheetAtlas", "The file could not be written");
    };
    // The reason is taken before discard, and no replacement is returned.
    if (!replacement->prepare() || !replacement->write(text.constData(), text.size()) || !replacement->flush()) {
        const QString reason = problem();
        replacement->discard();
        return {nullptr, reason};
    }
    return {std::move(replacement), {}};
}

} // namespace Cellwright::SheetAtlas
