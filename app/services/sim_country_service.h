#pragma once

#include <QCoroTask>
#include <QString>

/// The SIM card's country, where the host can tell.
class SimCountryService final
{
public:
    SimCountryService() = delete;

    static inline const QString kFallback = QStringLiteral("IN");

    /// Asks the native channel "com.lumivast/sim"; "IN" when the call fails, the channel has no
    /// implementation (always so on desktop) or the answer is empty. Never throws.
    [[nodiscard]] static QCoro::Task<QString> getCountryCode();
};
