#include "export/movieoutput.h"

#include "formats/saveplaceproblem.h"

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
    // An encoder that wrote nothing has made no movie: the replacement refuses
    // an empty file, so the target stays.
    return mReplacement.commit();
}

void MovieOutput::discard()
{
    mReplacement.discard();
}

QString MovieOutput::failureReason() const
{
    return mReplacement.failure() ? savePlaceProblem(*mReplacement.failure(), mTargetPath) : QString();
}

} // namespace Cellwright
