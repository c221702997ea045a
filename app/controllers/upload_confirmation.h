#pragma once

#include "models/upload_quality_model.h"
#include "utils/owned_task.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

/// What the upload confirmations ("Confirm Upload" on the panel, "Upload Summary" on the photo
/// upload screen) show for a number of photos, the credits left and the stored quality tier: the
/// cost, whether the credits suffice and the texts that say so. A tier chosen here is saved to
/// the local store only; the profile keeps its own until the settings screen changes it.
class UploadConfirmation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int photoCount READ photoCount WRITE setPhotoCount NOTIFY changed)
    Q_PROPERTY(int credits READ credits WRITE setCredits NOTIFY changed)
    Q_PROPERTY(int tier READ tierIndex NOTIFY changed)
    /// The tiers a user can choose, for the inline radios.
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)
    Q_PROPERTY(int creditsNeeded READ creditsNeeded NOTIFY changed)
    Q_PROPERTY(bool enough READ enough NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString costPerPhotoText READ costPerPhotoText NOTIFY changed)
    Q_PROPERTY(QString imagesText READ imagesText NOTIFY changed)
    Q_PROPERTY(QString shortfallMessage READ shortfallMessage NOTIFY changed)
    Q_PROPERTY(QString summaryBanner READ summaryBanner NOTIFY changed)
    Q_PROPERTY(QString availableLine READ availableLine NOTIFY changed)

public:
    static inline const QString kLimitReached =
        QStringLiteral("Your plan's upload limit has been reached. Upgrade to continue uploading.");

    /// Starts on the stored tier.
    explicit UploadConfirmation(QObject *parent = nullptr);

    /// Takes the stored tier again (a dialog opening anew).
    Q_INVOKABLE void reloadTier();
    /// Shows `tier` (a QualityTier index) at once and saves it locally when it differs.
    Q_INVOKABLE void setTier(int tier);

    void setPhotoCount(int count);
    void setCredits(int credits);
    [[nodiscard]] int photoCount() const { return m_photoCount; }
    [[nodiscard]] int credits() const { return m_credits; }
    [[nodiscard]] QualityTier tier() const { return m_tier; }
    [[nodiscard]] int tierIndex() const { return int(m_tier); }
    [[nodiscard]] static QVariantList choices();
    [[nodiscard]] int creditsNeeded() const { return int(check().needed); }
    [[nodiscard]] bool enough() const { return check().enough; }
    /// Enough credits, and at least one.
    [[nodiscard]] bool canConfirm() const { return enough() && m_credits >= 1; }
    /// "2× Medium".
    [[nodiscard]] QString costPerPhotoText() const;
    /// "10 images".
    [[nodiscard]] QString imagesText() const;
    /// The "Confirm Upload" dialog's reason for refusing; "" with enough credits.
    [[nodiscard]] QString shortfallMessage() const;
    /// The "Upload Summary" dialog's red banner; "" with enough credits.
    [[nodiscard]] QString summaryBanner() const;
    /// "12 credits available · 2 left after upload".
    [[nodiscard]] QString availableLine() const;

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] CreditCheck check() const
    {
        return CreditCheck::of(m_photoCount, m_credits, m_tier);
    }
    OwnedTask<> saveTier(QualityTier tier);

    int m_photoCount = 0;
    int m_credits = 0;
    QualityTier m_tier = QualityTier::Low;
};
