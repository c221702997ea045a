#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The signed-in user's plan and remaining photo credits, as the service sums them up.
class UserPlanModel final
{
    Q_GADGET
    QML_VALUE_TYPE(userPlanModel)
    Q_PROPERTY(QString planName READ planName CONSTANT)
    Q_PROPERTY(int creditsRemaining READ creditsRemaining CONSTANT)
    Q_PROPERTY(int creditsTotal READ creditsTotal CONSTANT)
    Q_PROPERTY(QVariant planExpiresAt READ planExpiresAtValue CONSTANT)
    Q_PROPERTY(QVariant daysUntilExpiry READ daysUntilExpiryValue CONSTANT)
    Q_PROPERTY(bool isFreePlan READ isFreePlan CONSTANT)

public:
    UserPlanModel() = default;

    /// Reads a plan summary; fields the summary lacks come from its embedded plan ("plans",
    /// else "plan"). Without "days_until_expiry" the days are counted from `now` to a known
    /// expiry. Throws std::invalid_argument naming the key when a value has the wrong type or the
    /// expiry is no date-time.
    [[nodiscard]] static UserPlanModel fromJson(const QJsonObject &json, const QDateTime &now);
    [[nodiscard]] static UserPlanModel fromJson(const QJsonObject &json);

    /// "Free Plan" when the service names none.
    [[nodiscard]] const QString &planName() const { return m_planName; }
    /// Photos the user may still upload.
    [[nodiscard]] int creditsRemaining() const { return m_creditsRemaining; }
    /// Photos in the plan.
    [[nodiscard]] int creditsTotal() const { return m_creditsTotal; }
    [[nodiscard]] const std::optional<QDateTime> &planExpiresAt() const { return m_planExpiresAt; }
    /// Whole days until the expiry, rounded towards zero.
    [[nodiscard]] std::optional<int> daysUntilExpiry() const { return m_daysUntilExpiry; }
    /// Free plans show no expiry.
    [[nodiscard]] bool isFreePlan() const { return m_isFreePlan; }

    bool operator==(const UserPlanModel &) const = default;

private:
    [[nodiscard]] QVariant planExpiresAtValue() const;
    [[nodiscard]] QVariant daysUntilExpiryValue() const;

    QString m_planName = QStringLiteral("Free Plan");
    int m_creditsRemaining = 0;
    int m_creditsTotal = 0;
    std::optional<QDateTime> m_planExpiresAt;
    std::optional<int> m_daysUntilExpiry;
    bool m_isFreePlan = true;
};
