#include "services/ad_service.h"
#include "utils/interstitial_ad_tracker.h"

#include <QTest>

#include "await_blocking.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A view timer on a clock the test moves by hand.
struct ManualClock
{
    std::chrono::milliseconds now{0};
    std::optional<std::chrono::milliseconds> due;
    std::function<void()> fired;
    int starts = 0;

    void advance(std::chrono::milliseconds by)
    {
        now += by;
        if (due && now >= *due) {
            due.reset();
            fired();
        }
    }
};

class ManualTimer final : public AdViewTimer
{
public:
    explicit ManualTimer(ManualClock *clock)
        : m_clock(clock)
    {}
    void start(std::chrono::milliseconds interval, std::function<void()> fired) override
    {
        m_clock->due = m_clock->now + interval;
        m_clock->fired = std::move(fired);
        ++m_clock->starts;
    }
    void cancel() override { m_clock->due.reset(); }

private:
    ManualClock *m_clock;
};

} // namespace

class TestAdPacing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each step: 'D' a page is displayed (the viewer calls onPageChanged first when one was on
    // screen), a number the milliseconds that pass, 'C' the viewer closes.
    void pageCountsAfterFiveUninterruptedSeconds_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("counted");
        QTest::newRow("left after 4.9 s") << QStringList{u"D"_s, u"4900"_s, u"D"_s} << 0;
        QTest::newRow("left after 5 s") << QStringList{u"D"_s, u"5000"_s, u"D"_s} << 1;
        QTest::newRow("20 s on one page counts once") << QStringList{u"D"_s, u"20000"_s} << 1;
        QTest::newRow("interrupted: 3 s + 3 s on two pages")
            << QStringList{u"D"_s, u"3000"_s, u"D"_s, u"3000"_s} << 0;
        QTest::newRow("back to a counted page counts again")
            << QStringList{u"D"_s, u"5000"_s, u"D"_s, u"1000"_s, u"D"_s, u"5000"_s} << 2;
        QTest::newRow("closed at 4.9 s, time runs on")
            << QStringList{u"D"_s, u"4900"_s, u"C"_s, u"10000"_s} << 0;
        QStringList tenPages;
        for (int i = 0; i < 10; ++i)
            tenPages << u"D"_s << u"5000"_s;
        QTest::newRow("ten pages of 5 s") << tenPages << 10;
    }
    void pageCountsAfterFiveUninterruptedSeconds()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, counted);
        ManualClock clock;
        InterstitialAdTracker tracker(std::make_unique<ManualTimer>(&clock));
        QCOMPARE(tracker.requiredViews(), 10);
        QCOMPARE(tracker.secondsPerView(), 5);
        bool pageOnScreen = false;
        for (const QString &step : steps) {
            if (step == u"D"_s) {
                if (pageOnScreen)
                    tracker.onPageChanged();
                tracker.onPageDisplayed();
                QVERIFY(!tracker.countedThisPage());
                pageOnScreen = true;
            } else if (step == u"C"_s) {
                tracker.cancelTimer();
                pageOnScreen = false;
            } else {
                clock.advance(std::chrono::milliseconds(step.toInt()));
            }
        }
        QCOMPARE(tracker.qualifiedViews(), counted);
        QCOMPARE(tracker.hasRequiredViews(), counted >= 10);
    }

    void realTimerCountsAPage()
    {
        // The QTimer-backed tracker, at its real interval.
        InterstitialAdTracker tracker;
        tracker.onPageDisplayed();
        QCOMPARE(tracker.qualifiedViews(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(tracker.qualifiedViews(), 1, 8000);
        QVERIFY(tracker.countedThisPage());
    }

    void noAdIsShownAndNoViewRecordedHere()
    {
        QStringList calls;
        AdService ads([&calls](QString name, OrderedParams) -> QCoro::Task<QJsonObject> {
            calls.append(name);
            co_return QJsonObject{};
        });
        QVERIFY(!ads.isInterstitialEnabled());
        QCOMPARE(ads.minViews(), 10);
        QCOMPARE(ads.viewDuration(), 5);
        QVERIFY(!ads.shouldTrackViews(true));
        QVERIFY(!ads.shouldTrackViews(false));
        QVERIFY(!testing::awaitBlocking(ads.showInterstitialAd()));
        for (int views : {0, 9, 10, 25})
            testing::awaitBlocking(ads.onViewerClosed(views, u"group-1"_s));
        QVERIFY(calls.isEmpty());
        QVERIFY(!AdService::instance().isInterstitialEnabled());
    }

    void recordingPostsTheGroupAndSwallowsFailures()
    {
        QList<std::pair<QString, OrderedParams>> calls;
        bool fail = false;
        AdService ads([&](QString name, OrderedParams body) -> QCoro::Task<QJsonObject> {
            calls.append({name, body});
            if (fail)
                throw std::runtime_error("FunctionException(status: 500)");
            co_return QJsonObject{};
        });
        testing::awaitBlocking(ads.recordInterstitialView(u"g-42"_s));
        fail = true;
        testing::awaitBlocking(ads.recordInterstitialView(u"g-43"_s)); // does not throw
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0).first, u"record-ad-view"_s);
        QCOMPARE(calls.at(0).second, (OrderedParams{{u"group_id"_s, u"g-42"_s}}));
        QCOMPARE(calls.at(1).second, (OrderedParams{{u"group_id"_s, u"g-43"_s}}));
    }
};

QTEST_GUILESS_MAIN(TestAdPacing)
#include "tst_ad_pacing.moc"
