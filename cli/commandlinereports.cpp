#include "cli/commandlinereports.h"

#include <QThread>

#include <cstdio>

namespace Cellwright {

CommandLineReports::CommandLineReports()
{
    setProgramHost(this);
}

CommandLineReports::~CommandLineReports()
{
    setProgramHost(nullptr);
}

void CommandLineReports::problem(const QString& text)
{
    std::fprintf(stderr, "cellwright-cli: %s\n", qPrintable(text));
}

void CommandLineReports::postErrorRecord(const QVariantMap& record)
{
    if (QThread::currentThread() == thread())
        print(record);
    else
        QMetaObject::invokeMethod(
            this, [this, record] { print(record); }, Qt::QueuedConnection);
}

void CommandLineReports::print(const QVariantMap& record)
{
    ++mRecords;
    problem(record.value(QStringLiteral("title")).toString() + QStringLiteral(": ") +
            record.value(QStringLiteral("description")).toString());
}

} // namespace Cellwright
