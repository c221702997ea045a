#include "models/upload_quality_model.h"

#include "utils/counts.h"

#include <QJsonDocument>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

QString qualityTierName(QualityTier tier)
{
    switch (tier) {
    case QualityTier::Low:
        return u"low"_s;
    case QualityTier::Medium:
        return u"medium"_s;
    case QualityTier::Original:
        return u"original"_s;
    }
    return u"low"_s;
}

std::optional<QualityTier> qualityTierFromName(const QString &name)
{
    for (const QualityTier tier : {QualityTier::Low, QualityTier::Medium, QualityTier::Original}) {
        if (qualityTierName(tier) == name)
            return tier;
    }
    return std::nullopt;
}

QString qualityTierLabel(QualityTier tier)
{
    switch (tier) {
    case QualityTier::Low:
        return u"Low"_s;
    case QualityTier::Medium:
        return u"Medium"_s;
    case QualityTier::Original:
        return u"Original"_s;
    }
    return {};
}

int qualityTierCreditCost(QualityTier tier)
{
    return int(tier) + 1;
}

QString imageSubtitleFor(QualityTier tier)
{
    switch (tier) {
    case QualityTier::Low:
        return u"Saves storage"_s;
    case QualityTier::Medium:
        return u"Recommended for most users"_s;
    case QualityTier::Original:
        return u"Exact camera output, largest files"_s;
    }
    return {};
}

QString imageDescriptionFor(QualityTier tier)
{
    return tier == QualityTier::Low ? u"Max 2160px"_s : u"Full resolution"_s;
}

UploadQualitySettings UploadQualitySettings::fromString(const QString &text)
{
    if (text.isEmpty())
        return UploadQualitySettings();
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isObject() ? fromJson(document.object()) : UploadQualitySettings();
}

UploadQualitySettings UploadQualitySettings::fromJson(const QJsonObject &json)
{
    return UploadQualitySettings(
        qualityTierFromName(json.value(u"imageTier"_s).toString()).value_or(QualityTier::Low));
}

QJsonObject UploadQualitySettings::toJson() const
{
    QJsonObject json;
    json.insert(u"imageTier"_s, qualityTierName(m_imageTier));
    return json;
}

CreditCheck CreditCheck::of(qint64 photos, qint64 credits, QualityTier tier)
{
    const qint64 cost = qualityTierCreditCost(tier);
    CreditCheck check;
    check.needed = photos * cost;
    check.enough = credits >= check.needed;
    // Integer division rounds toward zero, also for a negative balance.
    check.photosToRemove =
        check.enough ? 0 : std::clamp<qint64>(photos - credits / cost, 0, photos);
    return check;
}

QString CreditCheck::photosToRemoveText() const
{
    return Counts::of(photosToRemove, u"photo"_s);
}
