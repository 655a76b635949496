#pragma once

#include <FreeImage.h>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace Cellwright {

// Posts an error record {"title", "description"} to the program's host
// (core/programhost.h). Safe to call from any thread.
void reportError(QString title, QString description);

// FreeImage's output-message callback: every message becomes an error record.
void freeImageHandeler(FREE_IMAGE_FORMAT fif, const char* message);

// While one of these lives on a thread, the error records reported on that
// thread (FreeImage's messages included) are kept in it instead of posted.
// Work done ahead on another thread holds its records this way, so that they
// can be posted later at the place the work would have had if done in turn.
class HeldErrorRecords
{
public:
    HeldErrorRecords();
    ~HeldErrorRecords();
    HeldErrorRecords(const HeldErrorRecords&) = delete;
    HeldErrorRecords& operator=(const HeldErrorRecords&) = delete;

    // The records held so far, oldest first; holding goes on.
    QList<QVariantMap> take();

private:
    friend void postErrorRecords(const QList<QVariantMap>& records);
    QList<QVariantMap> mRecords;
    HeldErrorRecords* mOuter;
};

// Posts records as reportError does, in their order: into the thread's
// innermost held records while there are any.
void postErrorRecords(const QList<QVariantMap>& records);

} // namespace Cellwright
