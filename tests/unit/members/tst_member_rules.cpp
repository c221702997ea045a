// Who may change or remove whom: every caller level against every kind of member, including the
// caller's own row, for both rules at once.
#include "controllers/group_settings_controller.h"
#include "models/member_model.h"
#include "services/group_members.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSelf = u"user-self"_s;

MemberModel member(const QString &userId, const QString &level)
{
    return MemberModel::fromJson(QJsonObject{
        {u"member_id"_s, u"m-"_s + userId}, {u"user_id"_s, userId}, {u"access_level"_s, level}});
}

} // namespace

class TestMemberRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachCallerAgainstEachMember_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("memberUser");
        QTest::addColumn<QString>("memberLevel");
        QTest::addColumn<bool>("canRemove");
        QTest::addColumn<bool>("canChangeAccess");

        // caller, member's user, member's level, remove, change access
        QTest::newRow("owner / owner") << u"owner"_s << u"u-1"_s << u"owner"_s << false << false;
        QTest::newRow("owner / full") << u"owner"_s << u"u-2"_s << u"full"_s << true << true;
        QTest::newRow("owner / view") << u"owner"_s << u"u-3"_s << u"view"_s << true << true;
        QTest::newRow("owner / self") << u"owner"_s << kSelf << u"owner"_s << false << false;
        QTest::newRow("full / owner") << u"full"_s << u"u-1"_s << u"owner"_s << false << false;
        QTest::newRow("full / full") << u"full"_s << u"u-2"_s << u"full"_s << false << false;
        QTest::newRow("full / view") << u"full"_s << u"u-3"_s << u"view"_s << true << false;
        QTest::newRow("full / self") << u"full"_s << kSelf << u"full"_s << false << false;
        QTest::newRow("view / owner") << u"view"_s << u"u-1"_s << u"owner"_s << false << false;
        QTest::newRow("view / full") << u"view"_s << u"u-2"_s << u"full"_s << false << false;
        QTest::newRow("view / view") << u"view"_s << u"u-3"_s << u"view"_s << false << false;
        QTest::newRow("view / self") << u"view"_s << kSelf << u"view"_s << false << false;
        // A level the service does not send, and none yet (the preview has not arrived), give
        // nothing.
        QTest::newRow("unknown / view") << u"admin"_s << u"u-3"_s << u"view"_s << false << false;
        QTest::newRow("none / full") << QString() << u"u-2"_s << u"full"_s << false << false;
        // A member row with an unknown level reads as view-only.
        QTest::newRow("full / unknown") << u"full"_s << u"u-4"_s << u"admin"_s << true << false;
    }

    void eachCallerAgainstEachMember()
    {
        QFETCH(QString, caller);
        QFETCH(QString, memberUser);
        QFETCH(QString, memberLevel);
        QFETCH(bool, canRemove);
        QFETCH(bool, canChangeAccess);

        const MemberModel target = member(memberUser, memberLevel);
        QCOMPARE(GroupMembers::canRemove(caller, target, kSelf), canRemove);
        QCOMPARE(GroupMembers::canChangeAccessOf(caller, target), canChangeAccess);
    }

    void withoutASessionNobodyCountsAsSelf()
    {
        // No signed-in id: an empty user id on a row is not mistaken for the caller's own.
        const MemberModel anonymous = member(QString(), u"view"_s);
        QVERIFY(GroupMembers::canRemove(u"owner"_s, anonymous, QString()));
    }

    void theRenameCheckIsTheSharedGroupNameCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        QTest::newRow("blank") << u"   "_s << u"Group name is required"_s;
        QTest::newRow("one character") << u" A "_s << u"Group name must be at least 2 characters"_s;
        QTest::newRow("two characters") << u"Ab"_s << QString();
        QTest::newRow("too long") << QString(101, u'x')
                                  << u"Group name must be less than 100 characters"_s;
    }

    void theRenameCheckIsTheSharedGroupNameCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        QCOMPARE(GroupSettingsController::nameError(name), problem);
    }
};

QTEST_GUILESS_MAIN(TestMemberRules)
#include "tst_member_rules.moc"
