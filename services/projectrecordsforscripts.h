#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace Cellwright {

// services/projectrecords.h for the window's scripts (interface/projectrecords.js),
// published as the singleton Cellwright.Services.ProjectRecords: a record
// that would be empty is null to them.
class ProjectRecordsForScripts : public QObject
{
    Q_OBJECT

public:
    explicit ProjectRecordsForScripts(QObject* parent = nullptr);

    Q_INVOKABLE QVariantList afterSave(const QVariantMap& saved) const;
    Q_INVOKABLE QVariant openFailed(const QVariantMap& opened) const;
    Q_INVOKABLE QVariant picturesMissing(const QVariantMap& opened, const QString& shownName) const;
};

} // namespace Cellwright
