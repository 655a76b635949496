#include "core/installlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Both are relative to the folder of the installed executables, so that an
// installation works wherever its prefix is put (the build computes them from
// its install folders).
#ifndef CELLWRIGHT_HELPERS_FROM_BINARIES
#define CELLWRIGHT_HELPERS_FROM_BINARIES "../libexec/cellwright"
#endif
#ifndef CELLWRIGHT_DATA_FROM_BINARIES
#define CELLWRIGHT_DATA_FROM_BINARIES "../share/cellwright"
#endif

namespace Cellwright::InstallLayout {

namespace {

QString besideExecutable(const QString& relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative);
}

} // namespace

QString helperProgram(const QString& name, const QString& buildPath)
{
    for (const QString& candidate :
         {besideExecutable(name), besideExecutable(QStringLiteral(CELLWRIGHT_HELPERS_FROM_BINARIES "/") + name)}) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return buildPath;
}

QString resourcesFolder()
{
    // The help page marks the folder: the build copies it beside the
    // executable, an installation puts it in its data folder.
    const QString installed = besideExecutable(QStringLiteral(CELLWRIGHT_DATA_FROM_BINARIES));
    if (!QFileInfo(besideExecutable(QStringLiteral("help"))).isDir() &&
        QFileInfo(installed + QStringLiteral("/help")).isDir())
        return installed + QLatin1Char('/');
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

} // namespace Cellwright::InstallLayout
