#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

/// The one-shot timer behind a tracker; tests drive a manual one.
class AdViewTimer
{
public:
    virtual ~AdViewTimer() = default;
    /// Starts again from now; `fired` runs once unless cancelled first.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> fired) = 0;
    virtual void cancel() = 0;
};

/// Counts the photos a viewer session really looked at: a page counts once it has stayed on
/// screen `secondsPerView` seconds without interruption, and at most once per display. The
/// counts live only as long as the tracker.
class InterstitialAdTracker final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int qualifiedViews READ qualifiedViews NOTIFY qualifiedViewsChanged)
public:
    /// On a QTimer.
    explicit InterstitialAdTracker(QObject *parent = nullptr);
    explicit InterstitialAdTracker(std::unique_ptr<AdViewTimer> timer, QObject *parent = nullptr);
    ~InterstitialAdTracker() override;

    [[nodiscard]] int requiredViews() const { return m_requiredViews; }
    [[nodiscard]] int secondsPerView() const { return m_secondsPerView; }
    [[nodiscard]] int qualifiedViews() const { return m_qualifiedViews; }
    [[nodiscard]] bool countedThisPage() const { return m_countedThisPage; }
    [[nodiscard]] bool hasRequiredViews() const { return m_qualifiedViews >= m_requiredViews; }

    /// A page has just come on screen: its view timer starts from zero.
    Q_INVOKABLE void onPageDisplayed();
    /// The page is leaving the screen: its timer stops.
    Q_INVOKABLE void onPageChanged();
    /// The viewer closes: the timer stops without a log line.
    Q_INVOKABLE void cancelTimer();

Q_SIGNALS:
    void qualifiedViewsChanged();

private:
    void countView();

    std::unique_ptr<AdViewTimer> m_timer;
    int m_requiredViews = 10;
    int m_secondsPerView = 5;
    int m_qualifiedViews = 0;
    bool m_countedThisPage = false;
};
