/*
 * Decides when an expiring token is due for refresh and how long to wait between attempts; it
 * reads no clock, so callers pass the time in.
 */
#include "supabase/refresh_policy.h"

namespace supabase::refresh {

namespace {

// Rounds down where / rounds toward zero: -1 by 30 gives -1, not 0.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

} // namespace

bool dueOnTick(qint64 expiresAtSecs, qint64 nowMs)
{
    return floorDiv(expiresAtSecs * 1000 - nowMs, tickIntervalMs) <= tickThreshold;
}

bool dueBeforeRequest(qint64 expiresAtSecs, qint64 nowMs)
{
    return nowMs + expiryMarginMs > expiresAtSecs * 1000;
}

std::optional<qint64> retryDelayMs(int attempt, qint64 elapsedMs)
{
    // The upper bound keeps the shift below in range.
    if (attempt < 1 || attempt > 20)
        return std::nullopt;
    // Doubles each time: 400 ms for attempt 1, 800 ms for attempt 2.
    const qint64 delay = qint64{200} << attempt;
    if (elapsedMs + delay > retryBudgetMs)
        return std::nullopt;
    return delay;
}

} // namespace supabase::refresh
