#pragma once

#include "models/upload_quality_model.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// State of the "Upload Quality" screen: the chosen tier, read from the local store and then
/// from the profile metadata, and saved to both when the user picks another.
class UploadQualityController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int imageTier READ imageTierIndex NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    /// The tiers a user can choose, for the cards: tier, label, description, subtitle, cost text
    /// and whether it is the default.
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)

public:
    explicit UploadQualityController(QObject *parent = nullptr);

    Q_INVOKABLE void onInit(const QVariantMap &routeArguments = {});
    Q_INVOKABLE void onClose();
    /// Adopts `tier` (a QualityTier index) when it differs, and saves it.
    Q_INVOKABLE void setImageTier(int tier);

    [[nodiscard]] QCoro::Task<> loadSettings();
    [[nodiscard]] QualityTier imageTier() const { return m_imageTier; }
    [[nodiscard]] int imageTierIndex() const { return int(m_imageTier); }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] UploadQualitySettings settings() const
    {
        return UploadQualitySettings(m_imageTier);
    }
    [[nodiscard]] static QVariantList choices();

    /// Saves the current tier locally, then to the profile metadata; a failed metadata update
    /// keeps the local value. Completes when both have been tried.
    [[nodiscard]] QCoro::Task<> persist();

Q_SIGNALS:
    void changed();

private:
    QualityTier m_imageTier = QualityTier::Low;
    bool m_isLoading = true;
};
