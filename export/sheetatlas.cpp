#include "export/sheetatlas.h"

#include "formats/filereplacement.h"
#include "formats/saveplaceproblem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Cellwright::SheetAtlas {

Format formatNamed(const QString& name)
{
    if (name == QLatin1String("hash"))
        return Format::Hash;
    if (name == QLatin1String("array"))
        return Format::Array;
    if (name == QLatin1String("godot"))
        return Format::Godot;
    return Format::None;
}

Format formatForExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("json"))
        return Format::Hash;
    if (suffix == QLatin1String("tres"))
        return Format::Godot;
    return Format::None;
}

QString dataPathFor(const QString& sheetPath, Format format, const QString& given)
{
    if (!given.isEmpty() || format == Format::None)
        return given;
    const QFileInfo sheet(sheetPath);
    const QString extension = format == Format::Godot ? QStringLiteral(".tres") : QStringLiteral(".json");
    const QString stem = sheet.suffix().isEmpty() ? sheet.fileName() : sheet.completeBaseName();
    return sheet.dir().filePath(stem + extension);
}

namespace {

QByteArray dataText(Format format, const AtlasData::Sheet& sheet)
{
    switch (format) {
    case Format::Hash:
        return AtlasData::hashJson(sheet);
    case Format::Array:
        return AtlasData::arrayJson(sheet);
    case Format::Godot:
        return AtlasData::godotSpriteFrames(sheet, sheet.pages.value(0).imageName);
    case Format::None:
        break;
    }
    return {};
}

} // namespace

QList<DataFile> dataFiles(Format format, AtlasData::Sheet sheet, const QStringList& pagePaths, const QString& dataPath)
{
    if (format == Format::None)
        return {};
    const QDir dataFolder(QFileInfo(dataPath).absolutePath());
    for (int page = 0; page < sheet.pages.size() && page < pagePaths.size(); ++page)
        sheet.pages[page].imageName = dataFolder.relativeFilePath(QFileInfo(pagePaths.at(page)).absoluteFilePath());
    if (sheet.pages.size() <= 1)
        return {{dataPath, dataText(format, sheet)}};
    // A sheet of several pictures: one data file for each, NAME-0.json,
    // NAME-1.json, ... beside the one asked for, each with its page's frames.
    // Names unique across the pages, as in one file.
    QStringList names;
    for (const AtlasData::Frame& frame : sheet.frames)
        names << frame.name;
    names = AtlasData::uniqueNames(names);
    for (int i = 0; i < sheet.frames.size(); ++i)
        sheet.frames[i].name = names.at(i);
    QList<DataFile> files;
    const QFileInfo asked(dataPath);
    for (int page = 0; page < sheet.pages.size(); ++page) {
        AtlasData::Sheet part = sheet;
        part.pages = {sheet.pages.at(page)};
        part.frames.clear();
        for (const AtlasData::Frame& frame : sheet.frames) {
            if (frame.page == page)
                part.frames.append(frame);
        }
        files.append({asked.dir().filePath(asked.completeBaseName() + QStringLiteral("-%1.").arg(page) +
                                           asked.suffix()),
                      dataText(format, part)});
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
    if (!replacement->prepare() || !replacement->write(text.constData(), text.size()) || !replacement->flush()) {
        const QString reason = problem();
        replacement->discard();
        return {nullptr, reason};
    }
    return {std::move(replacement), {}};
}

} // namespace Cellwright::SheetAtlas
