/*
 * Keeps the registered host in an atomic pointer, so any thread can read or swap it, and forwards
 * the progress and save-path calls to whichever host is there when each call is made.
 */
#include "core/programhost.h"

#include <atomic>

namespace Cellwright {

namespace {
std::atomic<ProgramHost*> gHost{nullptr};
} // namespace

ProgramHost* programHost()
{
    return gHost.load();
}

void setProgramHost(ProgramHost* host)
{
    gHost.store(host);
}

void reportProgressStatus(const QString& status)
{
    if (ProgramHost* host = programHost())
        host->tellProgressStatus(status);
}

void reportProgressDetails(const QString& details)
{
    if (ProgramHost* host = programHost())
        host->tellProgressDetails(details);
}

void reportProgressFinished()
{
    if (ProgramHost* host = programHost())
        host->tellProgressFinished();
}

QString askSavePath(const QString& filter, const QString& suggestedName)
{
    ProgramHost* host = programHost();
    // With no host the answer is empty, the same value a cancelled dialog gives, so callers handle
    // both cases in one way.
    return host ? host->chooseSavePath(filter, suggestedName) : QString();
}

} // namespace Cellwright
