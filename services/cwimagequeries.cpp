// Image queries for scripts, answered by QMLUtil.
#include "services/cw.h"
#include "services/qmlutil.h"
#include "scene/picturemeasure.h"

#include <QThreadPool>
#include <QtConcurrent>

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

namespace {

// A picture that could be measured answers with its QSize, one that could not with its failure
// text, so scripts can tell the two apart by type.
QVariant answerFor(const QString& id)
{
    const PictureMeasure measure = measurePicture(id);
    return measure.failure.isEmpty() ? QVariant(measure.size) : QVariant(measure.failure);
}

} // namespace

QVariant CW::measurePicture(const QString& id)
{
    return answerFor(id);
}

QFuture<QList<QVariant>> CW::measurePictures(QVariantList ids)
{
    // The ids become plain strings on the calling thread, so the worker on the global pool
    // captures only text. Each answer takes the same form answerFor() gives.
    QStringList texts;
    texts.reserve(ids.size());
    for (const QVariant& id : ids)
        texts.append(id.toString());
    return QtConcurrent::run(QThreadPool::globalInstance(), [texts] {
        QList<QVariant> answers;
        for (const PictureMeasure& measure : Cellwright::measurePictures(texts))
            answers.append(measure.failure.isEmpty() ? QVariant(measure.size) : QVariant(measure.failure));
        return answers;
    });
}

QString CW::filePathFromURL(QUrl fileUrl)
{
    return QMLUtil::filePathFromURL(fileUrl);
}

} // namespace Cellwright::V1
