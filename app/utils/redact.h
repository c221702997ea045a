#pragma once

#include <QString>

/// Short forms of personal values for diagnostic lines: enough to tell two apart while
/// debugging, never enough to recover the value.
class Redact final
{
public:
    /// "…42": the last two digits of a phone number ("…" when it has fewer than two).
    [[nodiscard]] static QString phone(const QString &phone);
    /// "…1a2b": the last four characters of an id ("…" when it has fewer than eight).
    [[nodiscard]] static QString id(const QString &id);
    /// "<7 chars>": a name's length only.
    [[nodiscard]] static QString name(const QString &name);
};
