#pragma once

#include "models/user_plan_model.h"

#include <supabase/http_client.h>

#include <QCoroTask>
#include <QObject>

#include <optional>

/// The signed-in user's plan summary: the one place that asks the service for it. Every read is
/// fresh (credits move with each upload); the last answer is kept for screens that show it and
/// announced with `planChanged`. Callers decide what a failure means for them. UI thread only.
class PlanSummary final : public QObject
{
    Q_OBJECT

public:
    [[nodiscard]] static PlanSummary &instance();

    /// Asks the service for the summary of the signed-in user. Answers the record when the
    /// service sent one (an object, or a list holding one object), none for any other answer.
    /// Throws when nobody is signed in, when the call fails and when the answer does not read as
    /// a record; the last value then stays.
    [[nodiscard]] QCoro::Task<std::optional<UserPlanModel>>
    refresh(std::optional<supabase::CancelToken> cancel = std::nullopt);

    /// The last summary read, none before the first or after a sign-out.
    [[nodiscard]] const std::optional<UserPlanModel> &last() const { return m_last; }

    /// Reads a `get_plan_summary` answer: an object, or a list whose only element is one.
    [[nodiscard]] static std::optional<UserPlanModel> fromAnswer(const QJsonValue &answer);

Q_SIGNALS:
    /// A read brought a summary that differs from the last one, or a sign-out dropped it.
    void planChanged();

private:
    PlanSummary();

    std::optional<UserPlanModel> m_last;
};
