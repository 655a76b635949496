/*
 * Turns error messages into records of a title and a description and emits each through the
 * service object, unless a HeldErrorRecords lives on the calling thread. The innermost holder then
 * collects them for take(). Holders nest per thread: each remembers the one it replaced and
 * restores it when destroyed.
 */
#include "app/errorreporting.h"

#include "services/cw.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <utility>

namespace Cellwright {

namespace {
thread_local HeldErrorRecords* tHeld = nullptr;
} // namespace

void reportError(QString title, QString description)
{
    postErrorRecords({QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("description"), description}}});
}

HeldErrorRecords::HeldErrorRecords() : mOuter(tHeld)
{
    tHeld = this;
}

HeldErrorRecords::~HeldErrorRecords()
{
    tHeld = mOuter;
}

QList<QVariantMap> HeldErrorRecords::take()
{
    // Leaves the holder empty, so the next take() returns only later records.
    return std::exchange(mRecords, {});
}

void postErrorRecords(const QList<QVariantMap>& records)
{
    if (tHeld) {
        tHeld->mRecords.append(records);
        return;
    }
    for (const QVariantMap& record : records)
        V1::CW::getInstance()->emitError(record);
}

void freeImageHandeler(FREE_IMAGE_FORMAT, const char* message)
{
    reportError(QCoreApplication::translate("Cellwright", "FreeImage Save Encounted"),
                message ? QString::fromLatin1(message) : QString());
}

} // namespace Cellwright
