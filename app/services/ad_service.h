#pragma once

#include "services/supabase_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

/// The interstitial ad switch and the ad call. This build has no ad network: the switch is off,
/// nothing turns it on and no ad is ever shown, so no view is ever recorded.
class AdService final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        bool isInterstitialEnabled READ isInterstitialEnabled NOTIFY isInterstitialEnabledChanged)
public:
    /// Posts an edge function through the gateway; replaced in tests.
    using FunctionCall = std::function<QCoro::Task<QJsonObject>(QString name, OrderedParams body)>;

    [[nodiscard]] static AdService &instance();
    explicit AdService(FunctionCall invokeFunction, QObject *parent = nullptr);

    [[nodiscard]] bool isInterstitialEnabled() const { return m_interstitialEnabled; }
    /// Qualified views before an ad.
    [[nodiscard]] int minViews() const { return 10; }
    /// Seconds a photo must stay on screen to count.
    [[nodiscard]] int viewDuration() const { return 5; }

    /// Whether a viewer of a group makes a tracker at all.
    [[nodiscard]] bool shouldTrackViews(bool groupShowsAds) const
    {
        return groupShowsAds && m_interstitialEnabled;
    }
    /// Whether an ad was shown: never here.
    QCoro::Task<bool> showInterstitialAd();
    /// Tells the service an interstitial was seen in the group; failures are logged, not thrown.
    QCoro::Task<> recordInterstitialView(QString groupId);
    /// The viewer has closed after `qualifiedViews` counted views: with enough of them an ad is
    /// asked for, and only one that was shown is recorded.
    QCoro::Task<> onViewerClosed(int qualifiedViews, QString groupId);

Q_SIGNALS:
    void isInterstitialEnabledChanged();

private:
    FunctionCall m_invokeFunction;
    bool m_interstitialEnabled = false;
};
