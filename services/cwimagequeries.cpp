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

QVariant answerFor(const QString& id)
{
    const PictureMeasure measure = measurePicture(id);
    return measure.failure.isEmpty() ? QVariant(measure.size) : QVariant(measure.failure);
}

QList<QVariant> measureAll(const QStringList& ids, int from, int to)
{
    QList<QVariant> answers;
    answers.reserve(to - from);
    for (int i = from; i < to; ++i)
        answers.append(answerFor(ids.at(i)));
    return answers;
}

} // namespace

QVariant CW::measurePicture(const QString& id)
{
    return answerFor(id);
}

QFuture<QList<QVariant>> CW::measurePictures(QVariantList ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const QVariant& id : ids)
        texts.append(id.toString());
    return QtConcurrent::run(QThreadPool::globalInstance(), [texts] {
        // Two halves, one on another pool thread: headers are cheap, but
        // pictures read through a decoder take long enough to share.
        const int half = texts.size() / 2;
        QFuture<QList<QVariant>> first = QtConcurrent::run(QThreadPool::globalInstance(), measureAll, texts, 0, half);
        QList<QVariant> second = measureAll(texts, half, texts.size());
        QList<QVariant> answers = first.result();
        answers.append(second);
        return answers;
    });
}

QString CW::filePathFromURL(QUrl fileUrl)
{
    return QMLUtil::filePathFromURL(fileUrl);
}

} // namespace Cellwright::V1
