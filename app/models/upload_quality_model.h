#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

/// The quality tiers, in index order (QML passes the index). The user chooses `Low` or
/// `Medium`; `Original` (the file as it is) is understood wherever a tier is read but offered
/// nowhere.
enum class QualityTier
{
    Low,
    Medium,
    Original,
};

/// "low", "medium", "original".
[[nodiscard]] QString qualityTierName(QualityTier tier);
/// The tier named `name`; none for any other text.
[[nodiscard]] std::optional<QualityTier> qualityTierFromName(const QString &name);
[[nodiscard]] QString qualityTierLabel(QualityTier tier);
/// Photo credits one upload at this tier costs.
[[nodiscard]] int qualityTierCreditCost(QualityTier tier);
[[nodiscard]] QString imageSubtitleFor(QualityTier tier);
[[nodiscard]] QString imageDescriptionFor(QualityTier tier);

/// The user's quality choice, stored under "upload_quality" and in the profile metadata as
/// {"imageTier": name}.
class UploadQualitySettings final
{
public:
    explicit UploadQualitySettings(QualityTier imageTier = QualityTier::Low)
        : m_imageTier(imageTier)
    {}

    /// Any text that is not a JSON object naming a known tier reads as `low`.
    [[nodiscard]] static UploadQualitySettings fromString(const QString &text);
    /// The same rules on a decoded object.
    [[nodiscard]] static UploadQualitySettings fromJson(const QJsonObject &json);
    [[nodiscard]] QJsonObject toJson() const;

    [[nodiscard]] QualityTier imageTier() const { return m_imageTier; }
    [[nodiscard]] int creditCost() const { return qualityTierCreditCost(m_imageTier); }
    [[nodiscard]] UploadQualitySettings copyWith(QualityTier imageTier) const
    {
        return UploadQualitySettings(imageTier);
    }

    bool operator==(const UploadQualitySettings &) const = default;

private:
    QualityTier m_imageTier;
};

/// What the upload confirmation shows when `photos` photos at `tier` meet `credits` credits.
struct CreditCheck
{
    qint64 needed = 0;
    bool enough = true;
    qint64 photosToRemove = 0;

    [[nodiscard]] static CreditCheck of(qint64 photos, qint64 credits, QualityTier tier);
    /// "1 photo" / "3 photos": the count to remove with its noun.
    [[nodiscard]] QString photosToRemoveText() const;
};
