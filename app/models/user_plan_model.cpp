#include "models/user_plan_model.h"

#include "models/row_reader.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kMsecsPerDay = 24 * 60 * 60 * 1000;

std::optional<QDateTime> readExpiry(const RowReader &row)
{
    const std::optional<QString> text = row.optionalText(u"plan_expires_at"_s);
    if (!text)
        return std::nullopt;
    const QDateTime expiry = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!expiry.isValid())
        row.fail(u"plan_expires_at"_s, "a date-time");
    return expiry;
}

} // namespace

UserPlanModel UserPlanModel::fromJson(const QJsonObject &json)
{
    return fromJson(json, QDateTime::currentDateTimeUtc());
}

UserPlanModel UserPlanModel::fromJson(const QJsonObject &json, const QDateTime &now)
{
    const RowReader row(json, "plan summary");
    const QJsonValue embedded = row.has(u"plans"_s) ? row.value(u"plans"_s) : row.value(u"plan"_s);
    // Without an embedded plan every nested look-up finds nothing.
    const RowReader plan(embedded.isObject() ? embedded.toObject() : QJsonObject(), "plan");

    // A fallback key is read only when the summary lacks its own, so only keys in use can fail.
    UserPlanModel summary;
    summary.m_planName = row.has(u"plan_name"_s) ? row.text(u"plan_name"_s)
                                                 : plan.text(u"name"_s, summary.m_planName);
    summary.m_creditsRemaining = row.integer(u"credits_remaining"_s, 0);
    summary.m_creditsTotal = row.has(u"credits_total"_s) ? row.integer(u"credits_total"_s, 0)
                                                         : plan.integer(u"credits"_s, 0);
    summary.m_planExpiresAt = readExpiry(row);
    summary.m_daysUntilExpiry = row.optionalTruncatedInt(u"days_until_expiry"_s);
    if (!summary.m_daysUntilExpiry && summary.m_planExpiresAt)
        summary.m_daysUntilExpiry = int(now.msecsTo(*summary.m_planExpiresAt) / kMsecsPerDay);
    if (row.has(u"is_free_plan"_s)) {
        summary.m_isFreePlan = row.boolean(u"is_free_plan"_s, true);
    } else {
        const QString planType = row.has(u"plan_type"_s) ? row.text(u"plan_type"_s)
                                                         : plan.text(u"plan_type"_s, u"free"_s);
        summary.m_isFreePlan = planType == "free"_L1;
    }
    return summary;
}

QVariant UserPlanModel::planExpiresAtValue() const
{
    return variantOrUndefined(m_planExpiresAt);
}

QVariant UserPlanModel::daysUntilExpiryValue() const
{
    return variantOrUndefined(m_daysUntilExpiry);
}
