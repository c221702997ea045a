#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

/// Reads the fields of one service row by the rules every record shares: absent and null are
/// the same, a value of the wrong JSON type fails the whole record. Failures throw
/// std::invalid_argument whose text names the record and the key, never the value, so callers may
/// log it.
class RowReader final
{
public:
    /// `record` names the record in failure texts ("group", "photo", ...).
    RowReader(const QJsonObject &json, const char *record);

    /// True when the key holds something other than null.
    [[nodiscard]] bool has(const QString &key) const;
    [[nodiscard]] QJsonValue value(const QString &key) const { return m_json.value(key); }

    /// A JSON string, or absent/null which stays absent.
    [[nodiscard]] std::optional<QString> optionalText(const QString &key) const;
    [[nodiscard]] QString text(const QString &key, const QString &fallback = QString()) const;
    [[nodiscard]] std::optional<bool> optionalBool(const QString &key) const;
    [[nodiscard]] bool boolean(const QString &key, bool fallback) const;
    /// A JSON number without a fraction that fits an int; a fraction or a wider number fails.
    [[nodiscard]] std::optional<int> optionalInt(const QString &key) const;
    [[nodiscard]] int integer(const QString &key, int fallback) const;
    [[nodiscard]] std::optional<qint64> optionalInt64(const QString &key) const;
    /// Any JSON number, truncated towards zero; one too wide for an int fails.
    [[nodiscard]] std::optional<int> optionalTruncatedInt(const QString &key) const;
    /// The texts of a JSON array, or absent when the value is no array; an element that is not
    /// a string fails.
    [[nodiscard]] std::optional<QStringList> optionalTextArray(const QString &key) const;

    [[noreturn]] void fail(const QString &key, const char *expected) const;

private:
    QJsonObject m_json;
    const char *m_record;
};

/// The records of a reply's object elements, in reply order; other elements are skipped and a
/// reply that is no array gives none. A bad element fails like its record does.
template<typename Record>
[[nodiscard]] QList<Record> recordsFromJson(const QJsonValue &reply)
{
    QList<Record> records;
    if (!reply.isArray())
        return records;
    for (const QJsonValue element : reply.toArray()) {
        if (element.isObject())
            records.append(Record::fromJson(element.toObject()));
    }
    return records;
}

/// Writes an absent value as JSON null.
template<typename T>
[[nodiscard]] QJsonValue jsonOrNull(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

/// Hands an absent value to QML as undefined, so a screen can tell it from an empty text.
template<typename T>
[[nodiscard]] QVariant variantOrUndefined(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

/// The text form of any JSON value: strings as they are, whole numbers without a fraction,
/// booleans as "true"/"false", arrays and objects as compact JSON, null as the empty text.
[[nodiscard]] QString jsonValueText(const QJsonValue &value);
