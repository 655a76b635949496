#pragma once

#include <QString>
#include <QVariantMap>

namespace Cellwright {

// What the work in the lower rooms (decoding, exports, projects) asks of the
// program around it: where an error record goes, where progress goes, and
// the questions only the user can answer. The program registers one host at
// start (the service object); with none, records and progress go to the log
// and no question is asked.
class ProgramHost
{
public:
    virtual ~ProgramHost() = default;

    // Any thread.
    virtual void postErrorRecord(const QVariantMap& record) = 0;
    // The main thread only, as the rest below.
    virtual void tellProgressStatus(const QString& status) = 0;
    virtual void tellProgressDetails(const QString& details) = 0;
    virtual void tellProgressFinished() = 0;
    // The path the user picks in a save dialog offering `filter` and
    // suggesting `suggestedName`; empty when cancelled.
    virtual QString chooseSavePath(const QString& filter, const QString& suggestedName) = 0;
};

// The registered host, or null.
ProgramHost* programHost();
// Registers `host` (null to withdraw it). The host outlives every use between
// its registration and its withdrawal.
void setProgramHost(ProgramHost* host);

// The host's progress calls, doing nothing without a host.
void reportProgressStatus(const QString& status);
void reportProgressDetails(const QString& details);
void reportProgressFinished();
// The host's save question; empty (as cancelled) without a host.
QString askSavePath(const QString& filter, const QString& suggestedName);

} // namespace Cellwright
