#include "utils/validators.h"

#include <QList>

#include <algorithm>

namespace {

qsizetype characterCount(const QString &text)
{
    return text.toUcs4().size();
}

} // namespace

std::optional<QString> Validators::validateName(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return QStringLiteral("Name is required");
    const qsizetype length = characterCount(value);
    if (length < kNameMinLength)
        return QStringLiteral("Name must be at least 2 characters");
    if (length > kNameMaxLength)
        return QStringLiteral("Name must be less than 50 characters");
    return std::nullopt;
}

std::optional<QString> Validators::validateGroupName(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return QStringLiteral("Group name is required");
    const qsizetype length = characterCount(value);
    if (length < kGroupNameMinLength)
        return QStringLiteral("Group name must be at least 2 characters");
    if (length > kGroupNameMaxLength)
        return QStringLiteral("Group name must be less than 100 characters");
    return std::nullopt;
}

std::optional<QString> Validators::validateInviteCode(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return QStringLiteral("Invite code is required");
    if (characterCount(value) != kInviteCodeLength)
        return QStringLiteral("Invite code must be 8 digits");
    const bool digitsOnly = std::all_of(value.cbegin(), value.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!digitsOnly)
        return QStringLiteral("Invite code must contain only numbers");
    return std::nullopt;
}
