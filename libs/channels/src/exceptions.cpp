#include "channels/exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace channels {

MissingPluginException::MissingPluginException(QString method, QString channel)
    : m_method(std::move(method))
    , m_channel(std::move(channel))
    , m_what(toString().toUtf8())
{}

QString MissingPluginException::toString() const
{
    return QStringLiteral(
               "MissingPluginException(No implementation found for method %1 on channel %2)")
        .arg(m_method, m_channel);
}

PlatformException::PlatformException(QString code, QString message, QVariant details)
    : m_code(std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
    , m_what(toString().toUtf8())
{}

QString PlatformException::toString() const
{
    QString details = QStringLiteral("null");
    if (m_details.isValid() && !m_details.isNull()) {
        const auto json = QJsonValue::fromVariant(m_details);
        details =
            json.isString() ? json.toString()
            : json.isObject()
                ? QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact))
            : json.isArray()
                ? QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact))
                : m_details.toString();
    }
    return QStringLiteral("PlatformException(%1, %2, %3, null)").arg(m_code, m_message, details);
}

} // namespace channels
