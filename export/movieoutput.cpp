#include "export/movieoutput.h"

#include "formats/filereplacement.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace Cellwright {

MovieOutput::MovieOutput(const QString& targetPath, const QString& extension) : mTargetPath(targetPath)
{
    const QFileInfo target(targetPath);
    mTemporaryPath = target.absolutePath() + QStringLiteral("/.") + FileReplacement::randomString(16) +
                     QStringLiteral(".") + extension;
}

MovieOutput::~MovieOutput()
{
    discard();
}

bool MovieOutput::prepare()
{
    QFile file(mTemporaryPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    mCreated = true;
    return true;
}

bool MovieOutput::commit()
{
    if (mDone || !mCreated)
        return false;
    if (QFileInfo(mTemporaryPath).size() <= 0) {
        discard();
        return false;
    }
    if (QFileInfo(mTargetPath).isFile())
        QFile::setPermissions(mTemporaryPath, QFile::permissions(mTargetPath));
    // rename(2) replaces an existing target atomically; QFile::rename refuses to.
    if (std::rename(QFile::encodeName(mTemporaryPath).constData(), QFile::encodeName(mTargetPath).constData()) != 0) {
        discard();
        return false;
    }
    mDone = true;
    return true;
}

void MovieOutput::discard()
{
    if (mDone)
        return;
    // Only the file this object created is removed.
    if (mCreated)
        QFile::remove(mTemporaryPath);
    mDone = true;
}

} // namespace Cellwright
