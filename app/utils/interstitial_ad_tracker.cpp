#include "utils/interstitial_ad_tracker.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcAdTracker, "lumivast.adtracker")

using namespace Qt::Literals::StringLiterals;

namespace {

class QtAdViewTimer final : public AdViewTimer
{
public:
    QtAdViewTimer() { m_timer.setSingleShot(true); }

    void start(std::chrono::milliseconds interval, std::function<void()> fired) override
    {
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, std::move(fired));
        m_timer.start(interval);
    }
    void cancel() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

InterstitialAdTracker::InterstitialAdTracker(QObject *parent)
    : InterstitialAdTracker(std::make_unique<QtAdViewTimer>(), parent)
{}

InterstitialAdTracker::InterstitialAdTracker(std::unique_ptr<AdViewTimer> timer, QObject *parent)
    : QObject(parent)
    , m_timer(std::move(timer))
{}

InterstitialAdTracker::~InterstitialAdTracker()
{
    m_timer->cancel();
}

void InterstitialAdTracker::onPageDisplayed()
{
    m_timer->cancel();
    m_countedThisPage = false;
    qCDebug(lcAdTracker).noquote()
        << u"[AdTracker] onPageDisplayed, starting %1s timer (count=%2/%3)"_s.arg(m_secondsPerView)
               .arg(m_qualifiedViews)
               .arg(m_requiredViews);
    m_timer->start(std::chrono::seconds(m_secondsPerView), [this] { countView(); });
}

void InterstitialAdTracker::onPageChanged()
{
    qCDebug(lcAdTracker).noquote() << u"[AdTracker] onPageChanged, cancelling timer"_s;
    m_timer->cancel();
}

void InterstitialAdTracker::cancelTimer()
{
    m_timer->cancel();
}

void InterstitialAdTracker::countView()
{
    if (m_countedThisPage)
        return;
    ++m_qualifiedViews;
    m_countedThisPage = true;
    qCDebug(lcAdTracker).noquote()
        << u"[AdTracker] qualified view counted → %1/%2"_s.arg(m_qualifiedViews)
               .arg(m_requiredViews);
    Q_EMIT qualifiedViewsChanged();
}
