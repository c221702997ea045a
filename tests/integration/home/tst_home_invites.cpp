// The dashboard's join from invite links against the local service: a link pending when it
// opens, links arriving while it is open, and a link while signed out. A link only asks; nothing
// is joined until the user answers "Join".
#include "home_support.h"

#include "utils/app_toast.h"

using namespace Qt::Literals::StringLiterals;
using namespace home_support;

// Feeds invite links in through deliver() and follows the code from DeepLinkService's pending slot
// into the controller's question, and from there to acceptInvite or declineInvite. Accepting
// clears the question and raises the joining flag; joinSettled marks the end, after which the
// tests read toasts, routes and the flag. The group list catches up later and is polled
// separately. To show that nothing was joined, tests wait for kJoinSettleMs plus a margin before
// they check that the signal count has not moved. The signed-out case skips the question and calls
// the join itself.
class TestHomeInvites final : public QObject, private HomeFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpOnce(); }

    // Several tests join kGita to the same groups and then compare the user's whole list, so they
    // depend on this setup to start without the memberships gained by an earlier test or row.
    void init() { setUpCase(); }

    void aPendingInviteAsksOnceAndJoinsOnlyOnJoin()
    {
        signIn(kGita);
        deliver(u"lumivast://join?invite=11112222"_s);
        QTRY_COMPARE(DeepLinkService::instance().pendingInviteCode(),
                     std::optional<QString>(u"11112222"_s));

        // The controller is built by hand because the link must already be pending when onInit()
        // runs. The spy comes before onInit() so that a join started there could not be missed.
        auto controller = std::make_unique<HomeController>();
        QSignalSpy joined(controller.get(), &HomeController::joinSettled);
        controller->onInit();
        // onInit() takes the code over before it returns, so neither the question nor the emptied
        // slot has to be waited for.
        QCOMPARE(controller->askedInviteCode(), u"11112222"_s);
        // The question shows only the last four characters of the code: 11112222 becomes 2222.
        QCOMPARE(controller->inviteQuestion(),
                 u"An invite link was opened (code ending in 2222). Join the group it invites "
                 u"you to?"_s);
        QVERIFY(!DeepLinkService::instance().pendingInviteCode());
        // Unanswered, nothing happens.
        QTest::qWait(HomeController::kJoinSettleMs + 500);
        QCOMPARE(joined.count(), 0);
        QVERIFY(!controller->isJoiningFromLink());
        QVERIFY(testing::shownToasts().isEmpty());
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kHome});

        controller->acceptInvite();
        // The flag goes up and the question closes inside acceptInvite(), before the service has
        // answered.
        QVERIFY(controller->isJoiningFromLink());
        QCOMPARE(controller->askedInviteCode(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, 10000);
        QVERIFY(!controller->isJoiningFromLink());

        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Success));
        QCOMPARE(toasts.first().title, u"Welcome aboard!"_s);
        QCOMPARE(toasts.first().message, u"Joined \"Goa Trip 2026\" successfully!"_s);
        QCOMPARE(Navigator::instance().requestedRouteNames(),
                 (QStringList{AppPages::kHome, AppPages::kGroupDetail}));
        // The id comes from the arguments of the page the join opened and is later compared with
        // the group in the reloaded list, so both must refer to the same group.
        const QString goaId =
            Navigator::instance().currentArguments().value(u"groupId"_s).toString();
        QVERIFY(!goaId.isEmpty());
        // The list is polled because joinSettled does not promise that the reload after the join
        // has arrived.
        QTRY_COMPARE(namesOf(controller->groups()), QStringList{kGoa});
        QCOMPARE(controller->groups().first().groupId(), goaId);
        QCOMPARE(controller->totalPhotosSubtitle(), u"across 1 group"_s);

        // Consumed: a dashboard opened later does not join again.
        QVERIFY(testing::dismissAllToasts());
        // The first controller is still alive here. The second finds nothing to ask since the code
        // left the pending slot when the first one took it, and the toasts were dismissed so that
        // the final check sees only new ones.
        auto later = std::make_unique<HomeController>();
        QSignalSpy laterJoined(later.get(), &HomeController::joinSettled);
        later->onInit();
        QCOMPARE(later->askedInviteCode(), QString());
        QVERIFY(!later->isJoiningFromLink());
        QTest::qWait(HomeController::kJoinSettleMs + 500);
        QCOMPARE(laterJoined.count(), 0);
        QVERIFY(testing::shownToasts().isEmpty());
    }

    // The three refusals differ only in code and message: each gives an error toast and requests
    // the join dialog. The other two rows end in a success toast without a dialog.
    void liveInvitesWhileTheDashboardIsOpen_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("dialogRequested");
        QTest::newRow("invalid") << kGita << u"99999999"_s << int(AppToast::Error)
                                 << u"Could not join group"_s
                                 << u"Invalid invite code. Please check and try again."_s << true;
        QTest::newRow("full") << kGita << u"77778888"_s << int(AppToast::Error)
                              << u"Could not join group"_s
                              << u"This group is full and not accepting new members."_s << true;
        QTest::newRow("inactive") << kGita << u"55556666"_s << int(AppToast::Error)
                                  << u"Could not join group"_s
                                  << u"This group is no longer active."_s << true;
        // Joining a group one already belongs to is reported as a success, but with its own title,
        // and it leaves the dashboard as the requested route.
        QTest::newRow("already a member")
            << kAsha << u"11112222"_s << int(AppToast::Success) << u"Welcome back!"_s
            << u"You're already in this group."_s << false;
        QTest::newRow("joins") << kGita << u"13572468"_s << int(AppToast::Success)
                               << u"Welcome aboard!"_s
                               << u"Joined \"Family Diwali\" successfully!"_s << false;
    }

    void liveInvitesWhileTheDashboardIsOpen()
    {
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, dialogRequested);
        signIn(phone);
        auto controller = openDashboard();
        QSignalSpy joined(controller.get(), &HomeController::joinSettled);
        QSignalSpy dialog(controller.get(), &HomeController::joinDialogRequested);

        // This is the web form of the link, where other tests use the app's own scheme. The host
        // is read from the settings, so the link follows the configured domain.
        deliver(u"https://"_s + AppSettings::instance().webDomain() + u"/join?invite="_s + code);
        QTRY_COMPARE(controller->askedInviteCode(), code);
        // Taken from the pending slot at once.
        QVERIFY(!DeepLinkService::instance().pendingInviteCode());
        controller->acceptInvite();
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, 10000);
        QVERIFY(!controller->isJoiningFromLink());

        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, kind);
        QCOMPARE(toasts.first().title, title);
        QCOMPARE(toasts.first().message, message);
        QCOMPARE(dialog.count(), dialogRequested ? 1 : 0);
        if (dialogRequested) {
            // The dialog request carries the refused code and the same message as the toast.
            QCOMPARE(dialog.first().at(0).toString(), code);
            QCOMPARE(dialog.first().at(1).toString(), message);
        }
        // The title tells a new membership from the rest: only the "joins" row has it, and only
        // there must the group page open and the group appear in the list.
        const bool joinedNow = title == u"Welcome aboard!"_s;
        QCOMPARE(Navigator::instance().requestedRoute(),
                 joinedNow ? AppPages::kGroupDetail : AppPages::kHome);
        if (joinedNow)
            QTRY_VERIFY(findGroup(controller->groups(), kDiwali));
    }

    // With the profile page on top, the stack must end as home and group detail. If the join
    // merely pushed its page, the profile would still sit between the two.
    void aJoinClosesThePageAboveTheDashboard()
    {
        signIn(kGita);
        auto controller = openDashboard();
        QSignalSpy joined(controller.get(), &HomeController::joinSettled);
        Navigator::instance().push(AppPages::kProfile);

        deliver(u"lumivast://join?invite=13572468"_s);
        QTRY_COMPARE(controller->askedInviteCode(), u"13572468"_s);
        controller->acceptInvite();
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, 10000);
        QCOMPARE(Navigator::instance().requestedRouteNames(),
                 (QStringList{AppPages::kHome, AppPages::kGroupDetail}));
    }

    void aSecondInviteDuringAJoinIsIgnored()
    {
        signIn(kGita);
        auto controller = openDashboard();
        QSignalSpy joined(controller.get(), &HomeController::joinSettled);

        deliver(u"lumivast://join?invite=13572468"_s);
        QTRY_COMPARE(controller->askedInviteCode(), u"13572468"_s);
        controller->acceptInvite();
        // The flag must be up before the second link is delivered; otherwise that link would
        // simply raise a new question.
        QVERIFY(controller->isJoiningFromLink());
        deliver(u"lumivast://join?invite=11112222"_s);
        QTRY_VERIFY(!DeepLinkService::instance().pendingInviteCode());
        // The second code has left the pending slot but raises no question, so it is discarded and
        // not queued until the running join ends.
        QCOMPARE(controller->askedInviteCode(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, 10000);
        // A join started late for the second code would settle within this wait and raise the
        // count to 2. The list below must then hold kDiwali alone.
        QTest::qWait(HomeController::kJoinSettleMs + 500);
        QCOMPARE(joined.count(), 1);
        QTRY_COMPARE(namesOf(controller->groups()), QStringList{kDiwali});
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().message, u"Joined \"Family Diwali\" successfully!"_s);
    }

    // "Not now" drops the code for good; a second link while the question is open replaces the
    // code it asks about, and "Join" then joins that one.
    void notNowDropsTheCodeAndALaterLinkReplacesIt()
    {
        signIn(kGita);
        auto controller = openDashboard();
        QSignalSpy joined(controller.get(), &HomeController::joinSettled);

        deliver(u"lumivast://join?invite=11112222"_s);
        QTRY_COMPARE(controller->askedInviteCode(), u"11112222"_s);
        // Declining closes the question at once. The wait after it shows that no join, toast or
        // pending code is left behind.
        controller->declineInvite();
        QCOMPARE(controller->askedInviteCode(), QString());
        QTest::qWait(HomeController::kJoinSettleMs + 500);
        QCOMPARE(joined.count(), 0);
        QVERIFY(!DeepLinkService::instance().pendingInviteCode());
        QVERIFY(testing::shownToasts().isEmpty());
        // A dashboard opened afresh does not ask either, so declining did not put the code back in
        // the pending slot.
        QCOMPARE(openDashboard()->askedInviteCode(), QString());

        // Declining is not held against the code: opening the same link again raises the question
        // again.
        deliver(u"lumivast://join?invite=11112222"_s);
        QTRY_COMPARE(controller->askedInviteCode(), u"11112222"_s);
        // This link arrives with the question still unanswered, so the asked code changes from
        // 11112222 to 13572468 without an accept or decline.
        deliver(u"lumivast://join?invite=13572468"_s);
        QTRY_COMPARE(controller->askedInviteCode(), u"13572468"_s);
        controller->acceptInvite();
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, 10000);
        // Comparing the whole list, not just looking for kDiwali, also shows that the replaced
        // code was not joined.
        QTRY_COMPARE(namesOf(controller->groups()), QStringList{kDiwali});
    }

    // Nobody signs in here, so the test relies on the per-case setup leaving no session. The join
    // is called directly, without onInit() or a question.
    void anInviteWhileSignedOutAsksToSignIn()
    {
        auto controller = std::make_unique<HomeController>();
        QSignalSpy joined(controller.get(), &HomeController::joinSettled);
        testing::awaitBlocking(controller->autoJoinFromDeepLink(u"11112222"_s));
        // joinSettled is emitted on this early exit too, so a caller waiting for it is not left
        // hanging. The joining flag must also be down afterwards, since a link that arrives while
        // it is up is ignored.
        QCOMPARE(joined.count(), 1);
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Warning));
        QCOMPARE(toasts.first().title, u"Sign in required"_s);
        QCOMPARE(toasts.first().message, u"Please sign in first to join the group."_s);
        QVERIFY(!controller->isJoiningFromLink());
    }
};

QTEST_MAIN(TestHomeInvites)
#include "tst_home_invites.moc"
