#pragma once

#include <QCoreApplication>
#include <QString>

// The names inside a project file, for its reading and its writing alone.
namespace Cellwright::ProjectFile::Keys {

inline const QString documentEntry = QStringLiteral("project.json");
inline const QString formatName = QStringLiteral("Cellwright project");

inline const QString formatKey = QStringLiteral("format");
inline const QString versionKey = QStringLiteral("version");
inline const QString layout = QStringLiteral("layout");
inline const QString frames = QStringLiteral("frames");
inline const QString file = QStringLiteral("file");
inline const QString embedded = QStringLiteral("embedded");
// The file name an embedded picture had, which it gets back when opened.
inline const QString name = QStringLiteral("name");
inline const QString path = QStringLiteral("path");
inline const QString absolutePath = QStringLiteral("absolutePath");
inline const QString columns = QStringLiteral("columns");
inline const QString layoutNumbers[] = {columns, QStringLiteral("cellWidth"), QStringLiteral("cellHeight"),
                                        QStringLiteral("widthPadding"), QStringLiteral("heightPadding")};
inline const QString layoutSwitches[] = {QStringLiteral("customCellSize"), QStringLiteral("powerOfTwo")};

inline QString text(const char* words)
{
    return QCoreApplication::translate("ProjectFile", words);
}

inline QString megabytes(long long bytes)
{
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

} // namespace Cellwright::ProjectFile::Keys
