#pragma once

#include <QString>

#include <optional>

/// Form checks: each answers the message to show, or none when the value is valid. Values are
/// trimmed first; lengths count characters (code points).
class Validators final
{
public:
    Validators() = delete;

    static constexpr int kNameMinLength = 2;
    static constexpr int kNameMaxLength = 50;
    static constexpr int kGroupNameMinLength = 2;
    static constexpr int kGroupNameMaxLength = 100;
    static constexpr int kInviteCodeLength = 8;

    [[nodiscard]] static std::optional<QString> validateName(const QString &text);
    [[nodiscard]] static std::optional<QString> validateGroupName(const QString &text);
    /// Eight ASCII digits.
    [[nodiscard]] static std::optional<QString> validateInviteCode(const QString &text);
};
