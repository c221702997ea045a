#include "controllers/upload_confirmation.h"

#include "controllers/upload_quality_controller.h"
#include "services/storage_service.h"
#include "utils/counts.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcUploadConfirmation, "lumivast.upload.confirmation")

using namespace Qt::Literals::StringLiterals;

UploadConfirmation::UploadConfirmation(QObject *parent)
    : QObject(parent)
{
    reloadTier();
}

void UploadConfirmation::reloadTier()
{
    const QualityTier stored =
        StorageService::getUploadQualitySettings<UploadQualitySettings>().imageTier();
    if (stored == m_tier)
        return;
    m_tier = stored;
    Q_EMIT changed();
}

void UploadConfirmation::setTier(int tier)
{
    if (tier < int(QualityTier::Low) || tier > int(QualityTier::Original) || tier == int(m_tier))
        return;
    m_tier = QualityTier(tier);
    Q_EMIT changed();
    saveTier(m_tier).detach();
}

OwnedTask<> UploadConfirmation::saveTier(QualityTier tier)
{
    try {
        auto saving = StorageService::saveUploadQualitySettings(UploadQualitySettings(tier));
        co_await std::move(saving);
    } catch (const std::exception &error) {
        qCDebug(lcUploadConfirmation).noquote() << u"[Upload] quality not saved:"_s << error.what();
    }
}

void UploadConfirmation::setPhotoCount(int count)
{
    if (count == m_photoCount)
        return;
    m_photoCount = count;
    Q_EMIT changed();
}

void UploadConfirmation::setCredits(int credits)
{
    if (credits == m_credits)
        return;
    m_credits = credits;
    Q_EMIT changed();
}

QVariantList UploadConfirmation::choices()
{
    return UploadQualityController::choices();
}

QString UploadConfirmation::costPerPhotoText() const
{
    return u"%1× %2"_s.arg(qualityTierCreditCost(m_tier)).arg(qualityTierLabel(m_tier));
}

QString UploadConfirmation::imagesText() const
{
    return Counts::of(m_photoCount, u"image"_s);
}

QString UploadConfirmation::shortfallMessage() const
{
    const CreditCheck credit = check();
    if (credit.enough)
        return {};
    if (m_tier == QualityTier::Low)
        return u"Not enough credits. Remove %1 or upgrade your plan."_s.arg(
            credit.photosToRemoveText());
    return u"Not enough credits at %1 (%2× cost). Switch to Low, remove %3, or upgrade."_s
        .arg(qualityTierLabel(m_tier))
        .arg(qualityTierCreditCost(m_tier))
        .arg(credit.photosToRemoveText());
}

QString UploadConfirmation::summaryBanner() const
{
    if (m_credits < 1)
        return kLimitReached;
    const CreditCheck credit = check();
    if (credit.enough)
        return {};
    if (m_tier == QualityTier::Low)
        return u"Not enough credits. You have %1 but need %2. Remove %3 or upgrade."_s
            .arg(m_credits)
            .arg(m_photoCount)
            .arg(credit.photosToRemoveText());
    return u"Not enough credits at %1 (%2× per photo). Switch to Low, remove %3, or upgrade."_s
        .arg(qualityTierLabel(m_tier))
        .arg(qualityTierCreditCost(m_tier))
        .arg(credit.photosToRemoveText());
}

QString UploadConfirmation::availableLine() const
{
    return u"%1 credits available · %2 left after upload"_s.arg(m_credits).arg(qint64(m_credits) -
                                                                               check().needed);
}
