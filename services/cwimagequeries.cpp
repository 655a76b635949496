// Image queries for scripts, answered by QMLUtil.
#include "services/cw.h"
#include "services/qmlutil.h"

namespace Cellwright::V1 {

QSize CW::imageSize(QUrl fileName)
{
    return QMLUtil::imageSize(fileName);
}

QSize CW::getTestImageSize(QUrl fileName)
{
    return QMLUtil::testGetImageSize(fileName);
}

QString CW::imageFormat(QUrl fileName)
{
    return QMLUtil::imageFormat(fileName);
}

QString CW::filePathFromURL(QUrl fileUrl)
{
    return QMLUtil::filePathFromURL(fileUrl);
}

} // namespace Cellwright::V1
