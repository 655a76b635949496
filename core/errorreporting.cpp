/*
 * Routes error records to the innermost HeldErrorRecords of the current thread or, with none, to
 * the program's host, else to qWarning when no host is registered. Holders form a stack per thread
 * through mOuter: constructing one pushes it and destroying it pops it, so they must end on their
 * own thread in reverse order.
 */
#include "core/errorreporting.h"

#include "core/programhost.h"

#include <QCoreApplication>
#include <QVariantMap>
#include <QtDebug>

#include <utility>

namespace Cellwright {

namespace {
// One pointer per thread, so holding on one thread leaves the others posting.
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
    return std::exchange(mRecords, {});
}

void postErrorRecords(const QList<QVariantMap>& records)
{
    if (tHeld) {
        tHeld->mRecords.append(records);
        return;
    }
    ProgramHost* host = programHost();
    for (const QVariantMap& record : records) {
        if (host)
            host->postErrorRecord(record);
        else
            qWarning().noquote() << record.value(QStringLiteral("title")).toString() << ":"
                                 << record.value(QStringLiteral("description")).toString();
    }
}

void freeImageHandeler(FREE_IMAGE_FORMAT, const char* message)
{
    reportError(QCoreApplication::translate("Cellwright", "FreeImage Save Encounted"),
                message ? QString::fromLatin1(message) : QString());
}

} // namespace Cellwright
