#include "controllers/upload_quality_controller.h"

#include "services/storage_service.h"
#include "services/supabase_service.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcUploadQuality, "lumivast.uploadquality")

using namespace Qt::Literals::StringLiterals;

UploadQualityController::UploadQualityController(QObject *parent)
    : QObject(parent)
{}

void UploadQualityController::onInit(const QVariantMap &)
{
    [[maybe_unused]] auto task = loadSettings();
}

void UploadQualityController::onClose() {}

QVariantList UploadQualityController::choices()
{
    QVariantList list;
    for (const QualityTier tier : {QualityTier::Low, QualityTier::Medium}) {
        list.append(QVariantMap{
            {u"tier"_s, int(tier)},
            {u"label"_s, qualityTierLabel(tier)},
            {u"description"_s, imageDescriptionFor(tier)},
            {u"subtitle"_s, imageSubtitleFor(tier)},
            {u"cost"_s, u"%1×"_s.arg(qualityTierCreditCost(tier))},
            {u"isDefault"_s, tier == QualityTier::Low},
        });
    }
    return list;
}

void UploadQualityController::setImageTier(int tier)
{
    if (tier < int(QualityTier::Low) || tier > int(QualityTier::Original) ||
        QualityTier(tier) == m_imageTier)
        return;
    m_imageTier = QualityTier(tier);
    Q_EMIT changed();
    [[maybe_unused]] auto task = persist();
}

QCoro::Task<> UploadQualityController::loadSettings()
{
    m_imageTier = StorageService::getUploadQualitySettings<UploadQualitySettings>().imageTier();
    m_isLoading = false;
    Q_EMIT changed();

    // The profile metadata follows the user across devices: a value there wins.
    const std::optional<QJsonObject> user = SupabaseService::instance().currentUser();
    if (!user)
        co_return;
    const QJsonValue stored = user->value(u"user_metadata"_s).toObject().value(u"upload_quality"_s);
    if (!stored.isObject())
        co_return;
    const QualityTier remote = UploadQualitySettings::fromJson(stored.toObject()).imageTier();
    if (remote == m_imageTier)
        co_return;
    m_imageTier = remote;
    Q_EMIT changed();
    const UploadQualitySettings adopted = settings();
    try {
        co_await StorageService::saveUploadQualitySettings(adopted);
    } catch (const std::exception &error) {
        qCDebug(lcUploadQuality).noquote()
            << u"[UploadQuality] local save failed: "_s + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> UploadQualityController::persist()
{
    const UploadQualitySettings chosen = settings();
    // Both writes are the user's choice, not the screen's: they finish even when the screen
    // closes meanwhile, so nothing here touches `this` after the first wait.
    try {
        co_await StorageService::saveUploadQualitySettings(chosen);
    } catch (const std::exception &error) {
        qCDebug(lcUploadQuality).noquote()
            << u"[UploadQuality] local save failed: "_s + QString::fromUtf8(error.what());
    }
    if (!SupabaseService::instance().isLoggedIn())
        co_return;
    try {
        OrderedParams data;
        data.append({u"upload_quality"_s, chosen.toJson()});
        co_await SupabaseService::instance().updateUserMetadata(data);
    } catch (const std::exception &error) {
        qCDebug(lcUploadQuality).noquote()
            << u"[UploadQuality] profile metadata update failed: "_s +
                   QString::fromUtf8(error.what());
    }
}
