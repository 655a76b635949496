#include "export/movieoutput.h"

#include "formats/filereplacement.h"

#include <QFileInfo>

namespace Cellwright {

MovieOutput::MovieOutput(const QString& targetPath, const QString& extension)
    : mTargetPath(targetPath), mReplacement(targetPath, extension)
{
}

MovieOutput::~MovieOutput() = default;

bool MovieOutput::prepare()
{
    return mReplacement.prepare();
}

bool MovieOutput::commit()
{
    // An encoder that wrote nothing has made no movie: the target stays.
    if (QFileInfo(temporaryPath()).size() <= 0) {
        discard();
        return false;
    }
    return mReplacement.commit();
}

void MovieOutput::discard()
{
    mReplacement.discard();
}

} // namespace Cellwright
