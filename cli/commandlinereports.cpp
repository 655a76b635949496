#include "cli/commandlinereports.h"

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
    ++mRecords;
    // One write of one line: lines from several threads never interleave.
    problem(record.value(QStringLiteral("title")).toString() + QStringLiteral(": ") +
            record.value(QStringLiteral("description")).toString());
}

} // namespace Cellwright
