/*
 * Fetches the signed-in user's plan through a remote call and keeps the last record in one shared
 * object. The path is refresh, then fromAnswer, then m_last; planChanged follows only when the
 * record differs, and a sign-out clears it.
 */
#include "services/plan_summary.h"

#include "services/supabase_service.h"
#include "utils/app_exception.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

PlanSummary &PlanSummary::instance()
{
    static auto *shared = new PlanSummary;
    return *shared;
}

PlanSummary::PlanSummary()
{
    // The summary is the user's: a new session must not show the last one's credits.
    connect(&SupabaseService::instance(), &SupabaseService::authStateChanged, this,
            [this](supabase::Auth::Event event) {
                if (event != supabase::Auth::Event::SignedOut || !m_last)
                    return;
                // Cleared before the signal, so slots that call last() already find none.
                m_last.reset();
                Q_EMIT planChanged();
            });
}

std::optional<UserPlanModel> PlanSummary::fromAnswer(const QJsonValue &answer)
{
    if (answer.isObject())
        return UserPlanModel::fromJson(answer.toObject());
    if (answer.isArray()) {
        const QJsonArray rows = answer.toArray();
        // A list with one object gives a record; an empty list or one with two objects gives none.
        if (rows.size() == 1 && rows.first().isObject())
            return UserPlanModel::fromJson(rows.first().toObject());
    }
    return std::nullopt;
}

QCoro::Task<std::optional<UserPlanModel>>
PlanSummary::refresh(std::optional<supabase::CancelToken> cancel)
{
    const std::optional<QString> userId = SupabaseService::instance().userId();
    if (!userId)
        throw AppException(u"Not authenticated"_s);
    auto call = SupabaseService::instance().rpc(u"get_plan_summary"_s, {{u"p_user_id"_s, *userId}},
                                                std::move(cancel));
    const QJsonValue answer = co_await std::move(call);
    std::optional<UserPlanModel> plan = fromAnswer(answer);
    // An answer without a record keeps the previous one. An empty m_last differs from any record,
    // so the first one is announced.
    if (plan && plan != m_last) {
        m_last = plan;
        Q_EMIT planChanged();
    }
    co_return plan;
}
