#pragma once

#include <QString>

#include <concepts>
#include <exception>

/// Turns any error into one short sentence for the user. Every message shown for a failure
/// passes through here; the answer depends only on the error's text form.
class ErrorMapper final
{
public:
    ErrorMapper() = delete;

    /// The generic answer for anything the table does not recognise.
    static inline const QString kGenericMessage =
        QStringLiteral("Something went wrong. Please try again.");

    /// Maps an error's text form, e.g. "SocketException: Connection refused (...)".
    [[nodiscard]] static QString friendly(const QString &errorText);
    /// Maps the exception's `what()`.
    [[nodiscard]] static QString friendly(const std::exception &error);
    /// Maps whatever is held; an exception that is not a std::exception gets the generic answer.
    [[nodiscard]] static QString friendly(const std::exception_ptr &error);
    /// Maps errors that describe themselves with `toString()` (the backend client's exceptions).
    template<typename Error>
    requires requires(const Error &error)
    {
        {
            error.toString()
            } -> std::convertible_to<QString>;
    }
    [[nodiscard]] static QString friendly(const Error &error)
    {
        return friendly(QString(error.toString()));
    }
};
