/*
 * Gives the caller a finished task that holds no number.
 */
#include "services/phone_hint_service.h"

QCoro::Task<std::optional<QString>> PhoneHintService::requestPhoneHint()
{
    co_return std::nullopt;
}
