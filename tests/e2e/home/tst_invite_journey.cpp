// The app is opened from an invite link while nobody is signed in: the code waits through the
// sign-in, and the user lands in the group once the dashboard has joined it.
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

        journey::click(view, root->findChild<QQuickItem *>(u"countryButton"_s));
        QObject *picker =
            root->findChild<QQuickItem *>(u"phoneField"_s)->property("picker").value<QObject *>();
        QTRY_VERIFY(picker->property("opened").toBool());
        journey::typeText(view, u"united states"_s);
        QTRY_COMPARE(picker->property("list").value<QObject *>()->property("count").toInt(), 1);
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_VERIFY(!picker->property("visible").toBool());
        journey::click(view, root->findChild<QQuickItem *>(u"phoneInput"_s));
        journey::typeText(view, kGita.mid(2));
        journey::click(view, root->findChild<QQuickItem *>(u"termsCheckbox"_s));
        journey::click(view, root->findChild<QQuickItem *>(u"sendButton"_s));
        QQuickItem *otpInput = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (otpInput = root->findChild<QQuickItem *>(u"otpInput"_s)) != nullptr, 10000);
        const QString code = devserver::otp(kGita);
        QCOMPARE(code.size(), 6);
        QTest::qWait(600); // the step's fade-in
        journey::click(view, otpInput);
        journey::typeText(view, code);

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
