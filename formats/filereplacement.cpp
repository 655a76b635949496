#include "formats/filereplacement.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace Cellwright {

FileReplacement::FileReplacement(const QString& targetPath, const QString& temporarySuffix)
    : mTargetPath(targetPath)
{
    // A leading dot hides the half-written file from file browsers.
    const QFileInfo target(targetPath);
    mTemporaryPath =
        target.absolutePath() + QStringLiteral("/.") + randomString(16) + QStringLiteral(".") + temporarySuffix;
}

FileReplacement::~FileReplacement()
{
    discard();
}

bool FileReplacement::prepare()
{
    QFile file(mTemporaryPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    mCreated = true;
    return true;
}

bool FileReplacement::commit()
{
    if (mDone)
        return false;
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

void FileReplacement::discard()
{
    if (mDone)
        return;
    // Only a file this object created is removed: an unlucky name clash must
    // not delete someone else's file.
    if (mCreated)
        QFile::remove(mTemporaryPath);
    mDone = true;
}

QString FileReplacement::randomString(int length)
{
    std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::mt19937 generator(device());
    std::shuffle(alphabet.begin(), alphabet.end(), generator);
    return QString::fromLatin1(alphabet.data(), std::clamp(length, 0, int(alphabet.size())));
}

} // namespace Cellwright
