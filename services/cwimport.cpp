// The window's imports of animated files: the service object's side of
// services/animationimport.h.
#include "services/cw.h"

namespace Cellwright::V1 {

bool CW::isAnimationFileType(QUrl filePath)
{
    return AnimationImport::isAnimation(filePath);
}

// Works through the member mAnimationImport, the same object that cancelImport() and
// replaceWithMainTempDirectory() act on; the static checks need no such object.
QFuture<QList<QVariant>> CW::getFramesOfAnimations(QList<QUrl> animationsUrls)
{
    return mAnimationImport.framesOf(animationsUrls);
}

void CW::cancelImport()
{
    mAnimationImport.cancel();
}

void CW::replaceWithMainTempDirectory(QList<QVariant>& listofUrls)
{
    // Changes the caller's list in place.
    mAnimationImport.moveIntoMainFolder(listofUrls);
}

QString CW::getMainTempDirectory()
{
    return AnimationImport::mainTemporaryFolder();
}

bool CW::isTempDirectory(QUrl path)
{
    return AnimationImport::isInTemporaryLocation(path);
}

} // namespace Cellwright::V1
