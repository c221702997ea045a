#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

/// The system's own phone number hint, where the platform offers one.
class PhoneHintService final
{
public:
    PhoneHintService() = delete;

    /// The hinted number as the system gives it; none at once on desktop, which has no such
    /// picker.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> requestPhoneHint();
};
