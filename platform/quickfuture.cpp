/*
 * Maps the metatype id of each registered QFuture<T> to a type-erased adapter in a mutex-guarded
 * registry; registering an adapter also registers the script singleton, once. Each Future method
 * finds its adapter from the QVariant's userType. An unregistered type logs a warning and yields
 * false or an empty QVariant.
 */
#include "platform/quickfuture.h"

#include <QHash>
#include <QJSEngine>
#include <QMutex>
#include <QQmlEngine>
#include <QtDebug>

namespace Cellwright::QuickFuture {

namespace {

struct Registry
{
    QMutex mutex;
    QHash<int, std::shared_ptr<FutureAdapter>> adapters;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::shared_ptr<FutureAdapter> adapterFor(const QVariant& future)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto adapter = r.adapters.value(future.userType());
    if (!adapter)
        qWarning() << "Future: not a registered future type:" << future.typeName();
    return adapter;
}

void registerSingletonOnce()
{
    // A function-local static is initialised once even across threads, so the singleton is
    // registered a single time however many types are added.
    static const bool registered = [] {
        qmlRegisterSingletonType<Future>("QuickFuture", 1, 0, "Future",
                                         [](QQmlEngine*, QJSEngine*) -> QObject* { return new Future; });
        return true;
    }();
    Q_UNUSED(registered)
}

void invoke(QJSValue callback, const QVariant& result, QJSEngine* engine)
{
    if (!callback.isCallable() || !engine)
        return;
    // The engine converts the adapter's QVariant; a callback that throws is logged rather than
    // passed on.
    const QJSValue outcome = callback.call({engine->toScriptValue(result)});
    if (outcome.isError())
        qWarning() << "Future.onFinished callback failed:" << outcome.toString();
}

} // namespace

void registerAdapter(int futureTypeId, std::shared_ptr<FutureAdapter> adapter)
{
    registerSingletonOnce();
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.adapters.insert(futureTypeId, std::move(adapter));
}

void Future::onFinished(const QVariant& future, QJSValue callback)
{
    const auto adapter = adapterFor(future);
    if (!adapter)
        return;
    // When the future has already finished, the callback runs now, synchronously, unless the
    // future was cancelled.
    if (adapter->isFinished(future)) {
        if (!adapter->isCanceled(future))
            invoke(callback, adapter->result(future), qjsEngine(this));
        return;
    }
    QFutureWatcherBase* watcher = adapter->watch(future, this);
    // The watcher is a child of the singleton. The lambda holds the adapter's shared pointer,
    // keeping it alive even if the registry entry is replaced, and uses deleteLater because the
    // watcher is still emitting.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, adapter, future, callback] {
        watcher->deleteLater();
        if (!watcher->isCanceled())
            invoke(callback, adapter->result(future), qjsEngine(this));
    });
}

bool Future::isFinished(const QVariant& future) const
{
    const auto adapter = adapterFor(future);
    return adapter && adapter->isFinished(future);
}

bool Future::isCanceled(const QVariant& future) const
{
    const auto adapter = adapterFor(future);
    return adapter && adapter->isCanceled(future);
}

QVariant Future::result(const QVariant& future) const
{
    const auto adapter = adapterFor(future);
    return adapter ? adapter->result(future) : QVariant();
}

} // namespace Cellwright::QuickFuture
