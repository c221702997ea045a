#pragma once

#include "channels/channels_export.h"

#include <QString>
#include <QVariant>

#include <exception>

namespace channels {

/// The channel has no handler, or its handler answered not-implemented. Callers that have a
/// fallback (in-process compression, a one-folder picker) catch exactly this.
class CHANNELS_EXPORT MissingPluginException : public std::exception
{
public:
    MissingPluginException(QString method, QString channel);
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_method;
    QString m_channel;
    QByteArray m_what;
};

/// The handler answered with an error.
class CHANNELS_EXPORT PlatformException : public std::exception
{
public:
    PlatformException(QString code, QString message, QVariant details = {});
    [[nodiscard]] const QString &code() const { return m_code; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const QVariant &details() const { return m_details; }
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QString m_message;
    QVariant m_details;
    QByteArray m_what;
};

} // namespace channels
