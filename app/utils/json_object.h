#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

/// A one-key JSON object. Built outside coroutines: GCC 12 rejects braced object initialisers
/// inside them.
[[nodiscard]] inline QJsonObject jsonObjectWith(const QString &key, const QJsonValue &value)
{
    QJsonObject object;
    object.insert(key, value);
    return object;
}
