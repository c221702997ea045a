// The app is opened from an invite link while nobody is signed in: the code waits through the
// sign-in, the dashboard asks, and after "Join" the user lands in the group.
#include "journey_support.h"

#include "services/deep_link_service.h"
#include "utils/app_toast.h"

#include "shown_toasts.h"

#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kGita = u"+15555550109"_s;
const QString kDiwaliCode = u"13572468"_s;

} // namespace

class TestInviteJourney final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        journey::prepare(m_data.path());
        // Started by the link, as the host passes it.
        AppRuntime::set(nullptr, nullptr, nullptr, {u"lumivast://join?invite=13572468"_s.toUtf8()});
        testing::awaitBlocking(DeepLinkService::instance().init());
        QCOMPARE(DeepLinkService::instance().pendingInviteCode(),
                 std::optional<QString>(kDiwaliCode));
    }

    void anInviteOpenedWhileSignedOutLandsInTheGroupAfterSignIn()
    {
        QQuickView view;
        journey::launch(view, {.activate = true});
        if (QTest::currentTestFailed())
            return;
        QQuickItem *root = view.rootObject();
        QTRY_VERIFY(root->findChild<QQuickItem *>(u"phoneInput"_s));
        // Nothing joins before sign-in; the code waits.
        QCOMPARE(DeepLinkService::instance().pendingInviteCode(),
                 std::optional<QString>(kDiwaliCode));

        journey::enterPhoneAndCode(view, root, kGita);
        if (QTest::currentTestFailed())
            return;

        // The dashboard asks before it joins anything.
        QObject *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = root->findChild<QObject *>(u"inviteJoinDialog"_s)) &&
                                     question->property("opened").toBool(),
                                 20000);
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kHome});
        auto *join = question->findChild<QQuickItem *>(u"inviteJoinButton"_s);
        QVERIFY(join);
        QTRY_VERIFY(join->isVisible() && join->width() > 0);
        QTest::mouseClick(
            &view, Qt::LeftButton, {},
            join->mapToScene(QPointF(join->width() / 2, join->height() / 2)).toPoint());

        // Home first, then the group joined from the link, with the dashboard below it.
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().requestedRoute(), AppPages::kGroupDetail,
                                  20000);
        QCOMPARE(Navigator::instance().requestedRouteNames(),
                 (QStringList{AppPages::kHome, AppPages::kGroupDetail}));
        QVERIFY(!DeepLinkService::instance().pendingInviteCode());
        auto query = SupabaseService::instance().from(u"groups"_s);
        query.eq(u"invite_code"_s, kDiwaliCode);
        const QJsonObject diwali = testing::awaitBlocking(
            SupabaseService::instance().executeSingle(query, u"TEST_GROUP"_s));
        QCOMPARE(Navigator::instance().currentArguments().value(u"groupId"_s).toString(),
                 diwali.value(u"group_id"_s).toString());
        bool welcomed = false;
        for (const testing::ShownToast &toast : testing::shownToasts())
            welcomed = welcomed || (toast.kind == AppToast::Success &&
                                    toast.message == u"Joined \"Family Diwali\" successfully!"_s);
        QVERIFY(welcomed);
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().currentRoute(), AppPages::kGroupDetail,
                                  10000);
    }

private:
    QTemporaryDir m_data;
};

QTEST_MAIN(TestInviteJourney)

#include "tst_invite_journey.moc"
