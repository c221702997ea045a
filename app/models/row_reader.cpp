#include "models/row_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Doubles hold every int exactly, and these bounds are the widest doubles that convert to qint64.
constexpr double kInt64Low = -9223372036854775808.0;
constexpr double kInt64High = 9223372036854775808.0;

bool fitsInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

RowReader::RowReader(const QJsonObject &json, const char *record)
    : m_json(json)
    , m_record(record)
{}

bool RowReader::has(const QString &key) const
{
    const QJsonValue value = m_json.value(key);
    return !value.isUndefined() && !value.isNull();
}

void RowReader::fail(const QString &key, const char *expected) const
{
    throw std::invalid_argument(QStringLiteral("%1 record: \"%2\" is not %3")
                                    .arg(QLatin1String(m_record), key, QLatin1String(expected))
                                    .toStdString());
}

std::optional<QString> RowReader::optionalText(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    const QJsonValue value = m_json.value(key);
    if (!value.isString())
        fail(key, "text");
    return value.toString();
}

QString RowReader::text(const QString &key, const QString &fallback) const
{
    return optionalText(key).value_or(fallback);
}

std::optional<bool> RowReader::optionalBool(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    const QJsonValue value = m_json.value(key);
    if (!value.isBool())
        fail(key, "a boolean");
    return value.toBool();
}

bool RowReader::boolean(const QString &key, bool fallback) const
{
    return optionalBool(key).value_or(fallback);
}

std::optional<qint64> RowReader::optionalInt64(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    const QJsonValue value = m_json.value(key);
    if (!value.isDouble())
        fail(key, "an integer");
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        fail(key, "an integer");
    if (number < kInt64Low || number >= kInt64High)
        fail(key, "an integer in range");
    // toInteger keeps the exact digits of an integer literal that a double would round.
    const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
    return exact != std::numeric_limits<qint64>::min() ? exact : qint64(number);
}

std::optional<int> RowReader::optionalInt(const QString &key) const
{
    const std::optional<qint64> value = optionalInt64(key);
    if (!value)
        return std::nullopt;
    if (!fitsInt(*value))
        fail(key, "an integer in range");
    return int(*value);
}

int RowReader::integer(const QString &key, int fallback) const
{
    return optionalInt(key).value_or(fallback);
}

std::optional<int> RowReader::optionalTruncatedInt(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    const QJsonValue value = m_json.value(key);
    if (!value.isDouble())
        fail(key, "a number");
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        fail(key, "a number in range");
    return int(number);
}

std::optional<QStringList> RowReader::optionalTextArray(const QString &key) const
{
    const QJsonValue value = m_json.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue element : value.toArray()) {
        if (!element.isString())
            fail(key, "a list of texts");
        texts.append(element.toString());
    }
    return texts;
}

QString jsonValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
        if (whole != std::numeric_limits<qint64>::min())
            return QString::number(whole);
        return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}
