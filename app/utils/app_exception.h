#pragma once

#include <QString>

#include <exception>

/// A plain error with a message; its text form is "Exception: " + message.
class AppException final : public std::exception
{
public:
    explicit AppException(QString message)
        : m_message(std::move(message))
        , m_what(toString().toUtf8())
    {}

    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] QString toString() const { return QStringLiteral("Exception: ") + m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
