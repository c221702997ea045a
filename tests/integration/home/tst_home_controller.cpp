// The home dashboard's controller against the local service: each demo user's groups and plan,
// the group search, and full and quiet reloads that fail.
#include "home_support.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using namespace home_support;

// Drives a HomeController against the running service and compares what it exposes with fixed
// expectations for the demo users. Each test signs in, opens a dashboard through the fixture and
// then reads the controller's own group lists, the list model, or both; the model switches to the
// search results while a search is active. Asynchronous work is awaited through groupsSettled,
// with the spy created only after the dashboard is open, so that its count covers just the
// searches and reloads the test starts. Failures are staged by registering a fault with the
// service before the request that should meet it.
class TestHomeController final : public QObject, private HomeFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpOnce(); }

    // Qt Test calls this before every test function and again before every data row, so rows of
    // one table do not build on each other's controller state.
    void init() { setUpCase(); }

    void eachUserSeesExactlyTheirGroups_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("owned");
        // A value of -1 means the row makes no claim about credits; the test then only requires
        // that a plan summary exists.
        QTest::addColumn<int>("credits");
        // Newest update first.
        QTest::newRow("owner and member")
            << kAsha << QStringList{kMarathon, kDiwali, kGoa, kWedding}
            << QStringList{kDiwali, kGoa} << 488;
        QTest::newRow("sees all six")
            << kBen << QStringList{kMarathon, kDiwali, kGoa, kWedding, kFullHouse, kClosed}
            << QStringList{kMarathon, kWedding, kFullHouse, kClosed} << 3;
        QTest::newRow("view only") << kChloe << QStringList{kMarathon, kGoa} << QStringList{} << -1;
        QTest::newRow("full and view")
            << kFarid << QStringList{kMarathon, kDiwali, kWedding, kFullHouse} << QStringList{}
            << -1;
        // With no groups the load must still finish without an error: the photo sum is 0 and the
        // subtitle reads "across 0 groups".
        QTest::newRow("in no group") << kGita << QStringList{} << QStringList{} << -1;
    }

    void eachUserSeesExactlyTheirGroups()
    {
        QFETCH(QString, phone);
        QFETCH(QStringList, names);
        QFETCH(QStringList, owned);
        QFETCH(int, credits);
        signIn(phone);
        auto controller = openDashboard();
        // The tester checks the model's structure when constructed and again on each later model
        // signal. In QtTest mode an inconsistency is reported as a test failure instead of only a
        // log line.
        QAbstractItemModelTester tester(controller->groupList(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // List comparison is ordered, so a wrong sort fails just like a missing or extra group.
        QCOMPARE(namesOf(controller->groups()), names);
        QCOMPARE(listedNames(*controller), names);
        QVERIFY(controller->error().isEmpty());
        int photos = 0;
        const GroupListModel &model = *controller->groupList();
        // One row index serves both the model and groups(). That holds because the two comparisons
        // above found the same names in the same order, and a failed comparison leaves the test
        // before at(row) could run past the end.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            const QString name = model.data(index, GroupListModel::NameRole).toString();
            QCOMPARE(model.data(index, GroupListModel::IsOwnerRole).toBool(), owned.contains(name));
            photos += controller->groups().at(row).photoCount();
        }
        QCOMPARE(controller->totalPhotos(), photos);
        // The fixed plural works because no row has exactly one group; for a single group the
        // subtitle is "across 1 group".
        QCOMPARE(controller->totalPhotosSubtitle(),
                 u"across "_s + QString::number(names.size()) + u" groups"_s);
        // The plan summary comes with the load; every demo user has one.
        QTRY_VERIFY(controller->planSummary().has_value());
        if (credits >= 0)
            QCOMPARE(controller->creditsRemaining(), credits);
    }

    void searchMatchesNamesWithWildcards_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("any case") << u"gOa"_s << QStringList{kGoa};
        // The blanks must be trimmed before matching: "Family Diwali" contains "diwali" but has
        // neither two blanks before it nor one after it.
        QTest::newRow("blanks around") << u"  diwali "_s << QStringList{kDiwali};
        // A lone percent sign matches any name, so the result is this user's whole list in its
        // usual order.
        QTest::newRow("percent is a wildcard")
            << u"%"_s << QStringList{kMarathon, kDiwali, kGoa, kWedding};
        // "Goa Trip 2026" contains 26 but no c before it, so it stays out. Since %26 is also the
        // URL escape for an ampersand, a pattern sent without encoding its percent sign would
        // arrive as "c&".
        QTest::newRow("percent inside") << u"c%26"_s << QStringList{kMarathon};
        // The underscore stands for the o in "Goa"; the match may start anywhere in the name and
        // need not cover the rest of it.
        QTest::newRow("underscore is one character") << u"G_a"_s << QStringList{kGoa};
        QTest::newRow("apostrophe") << u"ben's"_s << QStringList{kWedding};
        QTest::newRow("nothing matches") << u"zzz"_s << QStringList{};
    }

    void searchMatchesNamesWithWildcards()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        signIn(kAsha);
        auto controller = openDashboard();
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);

        controller->onSearchChanged(typed);
        // The search counts as active from the keystroke on, before the debounce has run out and
        // before a request has been answered.
        QVERIFY(controller->isSearchActive());
        QTRY_COMPARE(settled.count(), 1);
        QCOMPARE(namesOf(controller->searchResults()), names);
        QCOMPARE(listedNames(*controller), names);
        // The summary still counts every group.
        QCOMPARE(controller->totalPhotosSubtitle(), u"across 4 groups"_s);
    }

    // Three keystrokes arrive 100 ms apart and must lead to one search, for the last text. This
    // relies on 100 ms being shorter than kSearchDebounceMs; with a shorter debounce "f" and "fa"
    // would each start a search of their own.
    void searchIsDebouncedAndClearingShowsAllAtOnce()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);

        controller->onSearchChanged(u"f"_s);
        QTest::qWait(100);
        controller->onSearchChanged(u"fa"_s);
        QTest::qWait(100);
        controller->onSearchChanged(u"fam"_s);
        // Until the search answers, the grid shows the (empty) results of no search yet.
        QCOMPARE(controller->groupList()->count(), 0);
        QTRY_COMPARE(settled.count(), 1);
        // Waiting one more debounce period plus a margin gives a stray search for "f" or "fa" time
        // to show up as a second settle.
        QTest::qWait(HomeController::kSearchDebounceMs + 200);
        QCOMPARE(settled.count(), 1);
        QCOMPARE(listedNames(*controller), QStringList{kDiwali});

        // Text of blanks only counts as cleared. The full list is back within this call, so the
        // checks below need no waiting.
        controller->onSearchChanged(u"   "_s);
        QVERIFY(!controller->isSearchActive());
        QCOMPARE(listedNames(*controller), namesOf(controller->groups()));
        QVERIFY(controller->searchResults().isEmpty());
        // Clearing must not send a request either: after another full debounce period the count is
        // still the 1 from "fam".
        QTest::qWait(HomeController::kSearchDebounceMs + 200);
        QCOMPARE(settled.count(), 1);
    }

    void aReplyForAnOutdatedQueryIsDropped()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);
        // The first search answers late.
        QVERIFY(devserver::fault({{u"method"_s, u"GET"_s},
                                  {u"path_prefix"_s, u"/rest/v1/groups"_s},
                                  {u"status"_s, 200},
                                  {u"body"_s, QJsonArray{}},
                                  {u"delay_ms"_s, 1500},
                                  {u"count"_s, 1}}));
        controller->onSearchChanged(u"goa"_s);
        // The first search has to be on its way before the text changes. Typed sooner, "diwali"
        // would replace "goa" within the debounce, and the delayed empty answer would go to the
        // wrong search.
        QTest::qWait(HomeController::kSearchDebounceMs + 200);
        controller->onSearchChanged(u"diwali"_s);
        // The dropped reply still counts as settled, hence 2. "diwali" goes out about one debounce
        // plus 200 ms after "goa", whose answer is held for 1500 ms, so the empty list should come
        // last and would wipe the result if it were applied.
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 2, 5000);
        QCOMPARE(listedNames(*controller), QStringList{kDiwali});
        QCOMPARE(namesOf(controller->searchResults()), QStringList{kDiwali});
    }

    // Unlike a failed load, a failed search is silent: it settles with empty results, sets no
    // error and shows no toast.
    void aFailedSearchShowsNoGroups()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);
        QVERIFY(devserver::fault({{u"method"_s, u"GET"_s},
                                  {u"path_prefix"_s, u"/rest/v1/groups"_s},
                                  {u"status"_s, 500},
                                  {u"count"_s, 1}}));
        controller->onSearchChanged(u"goa"_s);
        QTRY_COMPARE(settled.count(), 1);
        QVERIFY(controller->searchResults().isEmpty());
        QCOMPARE(controller->groupList()->count(), 0);
        QVERIFY(controller->error().isEmpty());
        QVERIFY(testing::shownToasts().isEmpty());
    }

    void aFailedLoadShowsTheErrorAndKeepsTheGroups_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("server error")
            << QJsonObject{{u"status"_s, 503},
                           {u"body"_s, QJsonObject{{u"message"_s, u"Service Unavailable"_s}}}}
            << u"Server is temporarily unavailable. Please try again later."_s;
        // The network stack sends a GET again once when a kept-alive connection drops.
        QTest::newRow("dropped connection") << QJsonObject{{u"drop"_s, true}, {u"count"_s, 2}}
                                            << u"Connection interrupted. Please try again."_s;
        // The delay only has to outlast the 15 s limit; the request is given up before the held
        // answer comes.
        QTest::newRow("no answer within 15 s")
            << QJsonObject{{u"delay_ms"_s, 17000}}
            << u"Request timed out. Please check your connection and try again."_s;
    }

    void aFailedLoadShowsTheErrorAndKeepsTheGroups()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, error);
        signIn(kAsha);
        auto controller = openDashboard();
        const QStringList before = namesOf(controller->groups());
        QCOMPARE(before.size(), 4);

        fault.insert(u"method"_s, u"GET"_s);
        fault.insert(u"path_prefix"_s, u"/rest/v1/groups"_s);
        // The dropped connection row brings its own count of 2, to cover the resent GET. The other
        // rows fail a single request.
        if (!fault.contains(u"count"_s))
            fault.insert(u"count"_s, 1);
        QVERIFY(devserver::fault(fault));
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);
        // A full reload raises the loading flag before it returns, so the next check needs no
        // waiting.
        controller->reload();
        QVERIFY(controller->isLoading());
        // The limit of 25 s leaves room for the row that settles only after its 15 s timeout.
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 25000);
        QVERIFY(!controller->isLoading());
        QCOMPARE(controller->error(), error);
        QCOMPARE(namesOf(controller->groups()), before);

        // Retry clears the error.
        QVERIFY(devserver::clearFaults());
        controller->reload();
        // The old error disappears when the retry starts, not when it succeeds; the second check,
        // after settling, shows that no new one replaced it.
        QVERIFY(controller->error().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 2, 10000);
        QVERIFY(controller->error().isEmpty());
        QCOMPARE(namesOf(controller->groups()), before);
    }

    // Opening a group pushes its page with the group id as argument, and popping that page makes
    // the dashboard reload by itself: the test never calls a reload.
    void openingAGroupReloadsQuietlyOnReturn()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        const GroupModel *goa = findGroup(controller->groups(), kGoa);
        QVERIFY(goa);
        controller->openGroup(goa->groupId());
        QCOMPARE(Navigator::instance().currentRoute(), AppPages::kGroupDetail);
        QCOMPARE(Navigator::instance().currentArguments().value(u"groupId"_s).toString(),
                 goa->groupId());

        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);
        // The flag latches on every changed signal, because a look at isLoading() after settling
        // would miss a loading state that came and went. It is connected after the dashboard has
        // opened, so the first load does not count.
        bool showedLoading = false;
        connect(controller.get(), &HomeController::changed, this,
                [&] { showedLoading = showedLoading || controller->isLoading(); });
        QVERIFY(Navigator::instance().pop());
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 15000);
        QVERIFY(!showedLoading);
        QCOMPARE(listedNames(*controller), (QStringList{kMarathon, kDiwali, kGoa, kWedding}));
    }

    void aFailedQuietReloadChangesNothing()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        const QStringList before = namesOf(controller->groups());
        QVERIFY(devserver::fault({{u"method"_s, u"GET"_s},
                                  {u"path_prefix"_s, u"/rest/v1/groups"_s},
                                  {u"status"_s, 500},
                                  {u"count"_s, 1}}));
        // Awaiting the refresh directly means that it has finished when this returns, so no spy is
        // needed. The 500 would put an error on the page in a full reload; here the error, the
        // list and the toasts stay untouched.
        testing::awaitBlocking(controller->refreshGroups());
        QVERIFY(controller->error().isEmpty());
        QVERIFY(!controller->isLoading());
        QCOMPARE(namesOf(controller->groups()), before);
        QVERIFY(testing::shownToasts().isEmpty());
    }
};

QTEST_MAIN(TestHomeController)
#include "tst_home_controller.moc"
