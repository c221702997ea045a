#pragma once

#include <QtGlobal>

#include <optional>

/// When the session's access token is refreshed, as the reference client does it.
namespace supabase::refresh {

inline constexpr qint64 tickIntervalMs = 10000;
inline constexpr qint64 tickThreshold = 3;
inline constexpr qint64 expiryMarginMs = 30000;
inline constexpr qint64 retryBudgetMs = 10000;

/// On a periodic tick: refresh when fewer than tickThreshold ticks (40 s) remain.
[[nodiscard]] bool dueOnTick(qint64 expiresAtSecs, qint64 nowMs);

/// Before a request: refresh when the token expires within the 30 s margin.
[[nodiscard]] bool dueBeforeRequest(qint64 expiresAtSecs, qint64 nowMs);

/// Delay before retry number `attempt` (1-based) of a failed refresh, or none once that retry
/// would start past the budget counted from the first attempt.
[[nodiscard]] std::optional<qint64> retryDelayMs(int attempt, qint64 elapsedMs);

} // namespace supabase::refresh
