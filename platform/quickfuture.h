#pragma once

// A small bridge that lets interface scripts wait for a native QFuture:
//
//   import QuickFuture 1.0
//   Future.onFinished(future, function(result) { ... })
//
// Native code registers each future type it hands to scripts, with a converter
// that turns the future's result into a script value.

#include <QFuture>
#include <QFutureWatcher>
#include <QJSValue>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(QFuture<QList<QVariant>>)
Q_DECLARE_METATYPE(QFuture<QVariantMap>)

namespace Cellwright::QuickFuture {

// Type-erased access to one registered QFuture<T>.
class FutureAdapter
{
public:
    virtual ~FutureAdapter() = default;
    virtual bool isFinished(const QVariant& future) const = 0;
    virtual bool isCanceled(const QVariant& future) const = 0;
    virtual QVariant result(const QVariant& future) const = 0;
    virtual QFutureWatcherBase* watch(const QVariant& future, QObject* parent) const = 0;
};

void registerAdapter(int futureTypeId, std::shared_ptr<FutureAdapter> adapter);

template <typename T>
class TypedFutureAdapter final : public FutureAdapter
{
public:
    explicit TypedFutureAdapter(std::function<QVariant(const T&)> converter) : mConverter(std::move(converter)) {}

    bool isFinished(const QVariant& future) const override { return future.value<QFuture<T>>().isFinished(); }
    bool isCanceled(const QVariant& future) const override { return future.value<QFuture<T>>().isCanceled(); }
    QVariant result(const QVariant& future) const override
    {
        const QFuture<T> typed = future.value<QFuture<T>>();
        return mConverter(typed.resultCount() > 0 ? typed.result() : T());
    }
    QFutureWatcherBase* watch(const QVariant& future, QObject* parent) const override
    {
        auto* watcher = new QFutureWatcher<T>(parent);
        watcher->setFuture(future.value<QFuture<T>>());
        return watcher;
    }

private:
    std::function<QVariant(const T&)> mConverter;
};

// Makes QFuture<T> usable from scripts; `converter` wraps a result for them.
template <typename T>
void registerType(std::function<QVariant(const T&)> converter)
{
    const int typeId = qRegisterMetaType<QFuture<T>>();
    registerAdapter(typeId, std::make_shared<TypedFutureAdapter<T>>(std::move(converter)));
}

// The script-facing singleton "Future" of the module "QuickFuture" 1.0.
class Future : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Calls `callback` once with the result when `future` finishes, at once if
    // it already has; never when the future was cancelled.
    Q_INVOKABLE void onFinished(const QVariant& future, QJSValue callback);
    Q_INVOKABLE bool isFinished(const QVariant& future) const;
    Q_INVOKABLE bool isCanceled(const QVariant& future) const;
    Q_INVOKABLE QVariant result(const QVariant& future) const;
};

} // namespace Cellwright::QuickFuture
