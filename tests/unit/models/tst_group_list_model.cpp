// The dashboard's group list: card texts, the owner's actions and the model's contract.
#include "models/group_list_model.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

GroupModel group(const QString &name, const QString &owner, int photos, int members,
                 const QJsonValue &createdAt, bool isPublic = false)
{
    return GroupModel::fromJson({{u"group_id"_s, name.toLower()},
                                 {u"name"_s, name},
                                 {u"created_by"_s, owner},
                                 {u"photo_count"_s, photos},
                                 {u"member_count"_s, members},
                                 {u"created_at"_s, createdAt},
                                 {u"any_member_can_add_photo"_s, isPublic}});
}

} // namespace

class TestGroupListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createdText_data()
    {
        QTest::addColumn<QJsonValue>("createdAt");
        QTest::addColumn<QString>("text");
        // Midday, so the local date is the same in every time zone the tests run in.
        QTest::newRow("service timestamp")
            << QJsonValue(u"2024-03-05T12:00:00.123456+00:00"_s) << u"Created 05 Mar '24"_s;
        QTest::newRow("zulu") << QJsonValue(u"2026-12-15T12:30:00Z"_s) << u"Created 15 Dec '26"_s;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Null) << u"Created —"_s;
        QTest::newRow("unparsable") << QJsonValue(u"yesterday"_s) << u"Created —"_s;
        QTest::newRow("empty") << QJsonValue(u""_s) << u"Created —"_s;
    }

    void createdText()
    {
        QFETCH(QJsonValue, createdAt);
        QFETCH(QString, text);
        const GroupModel g = group(u"Trip"_s, u"u1"_s, 0, 1, createdAt);
        QCOMPARE(GroupListModel::createdText(g.createdAt()), text);
    }

    void countTextIsSingularOnlyForOne_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("photos");
        QTest::addColumn<QString>("members");
        QTest::newRow("none") << 0 << u"0 Photos"_s << u"0 Members"_s;
        QTest::newRow("one") << 1 << u"1 Photo"_s << u"1 Member"_s;
        QTest::newRow("two") << 2 << u"2 Photos"_s << u"2 Members"_s;
        QTest::newRow("many") << 2000 << u"2000 Photos"_s << u"2000 Members"_s;
    }

    void countTextIsSingularOnlyForOne()
    {
        QFETCH(int, count);
        QFETCH(QString, photos);
        QFETCH(QString, members);
        QCOMPARE(GroupListModel::countText(count, u"Photo"_s), photos);
        QCOMPARE(GroupListModel::countText(count, u"Member"_s), members);
    }

    void rowsCarryTheCardAndTheOwnersActions()
    {
        GroupListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy counted(&model, &GroupListModel::countChanged);
        const QList<GroupModel> groups{
            group(u"Goa"_s, u"asha"_s, 1, 1, u"2024-03-05T12:00:00Z"_s, true),
            group(u"Wedding"_s, u"ben"_s, 5, 3, QJsonValue(QJsonValue::Null))};
        model.setGroups(groups, u"asha"_s);
        QCOMPARE(model.count(), 2);
        QCOMPARE(counted.count(), 1);

        const QModelIndex goa = model.index(0);
        QCOMPARE(model.data(goa, GroupListModel::NameRole).toString(), u"Goa"_s);
        QCOMPARE(model.data(goa, GroupListModel::IsPublicRole).toBool(), true);
        QCOMPARE(model.data(goa, GroupListModel::IsOwnerRole).toBool(), true);
        QCOMPARE(model.data(goa, GroupListModel::PhotoCountTextRole).toString(), u"1 Photo"_s);
        QCOMPARE(model.data(goa, GroupListModel::MemberCountTextRole).toString(), u"1 Member"_s);
        QCOMPARE(model.data(goa, GroupListModel::AccessibleSummaryRole).toString(),
                 u"Goa, Public, Created 05 Mar '24, 1 Photo, 1 Member"_s);
        const QModelIndex wedding = model.index(1);
        QCOMPARE(model.data(wedding, GroupListModel::IsOwnerRole).toBool(), false);
        QCOMPARE(model.data(wedding, GroupListModel::AccessibleSummaryRole).toString(),
                 u"Wedding, Private, Created —, 5 Photos, 3 Members"_s);

        // Nobody signed in owns nothing, not even groups without an owner.
        model.setGroups({group(u"Orphan"_s, QString(), 0, 1, QJsonValue())}, QString());
        QCOMPARE(model.data(model.index(0), GroupListModel::IsOwnerRole).toBool(), false);
        QCOMPARE(counted.count(), 2);
        QCOMPARE(model.roleNames().value(GroupListModel::AccessibleSummaryRole),
                 QByteArray("accessibleSummary"));
    }

    void theUploadTargetMarksOnlyItsCard()
    {
        GroupListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setGroups({group(u"Goa"_s, u"asha"_s, 1, 1, QJsonValue()),
                         group(u"Wedding"_s, u"asha"_s, 2, 2, QJsonValue()),
                         group(u"Diwali"_s, u"asha"_s, 3, 3, QJsonValue())},
                        u"asha"_s);
        QSignalSpy changedRows(&model, &GroupListModel::dataChanged);
        const auto marked = [&model] {
            QList<bool> rows;
            for (int row = 0; row < model.rowCount(); ++row)
                rows << model.data(model.index(row), GroupListModel::IsUploadTargetRole).toBool();
            return rows;
        };
        const auto changedRowNumbers = [&changedRows] {
            QList<int> rows;
            for (const QList<QVariant> &signal : std::as_const(changedRows))
                rows << signal.at(0).toModelIndex().row();
            changedRows.clear();
            return rows;
        };
        QCOMPARE(marked(), (QList<bool>{false, false, false}));

        model.setUploadTarget(u"wedding"_s);
        QCOMPARE(marked(), (QList<bool>{false, true, false}));
        QCOMPARE(changedRowNumbers(), QList<int>{1});
        QCOMPARE(model.data(model.index(1), GroupListModel::AccessibleSummaryRole).toString(),
                 u"Wedding, Private, Created —, 2 Photos, 2 Members, Uploading to this group…"_s);

        // Moving on tells the card left and the card reached; repeating tells nobody.
        model.setUploadTarget(u"diwali"_s);
        QCOMPARE(marked(), (QList<bool>{false, false, true}));
        QCOMPARE(changedRowNumbers(), (QList<int>{1, 2}));
        model.setUploadTarget(u"diwali"_s);
        QVERIFY(changedRowNumbers().isEmpty());

        // Offline, the same card says that its upload waits for the network, also to a screen
        // reader; back online it says it is uploading again.
        QCOMPARE(model.data(model.index(2), GroupListModel::UploadStateTextRole).toString(),
                 u"Uploading…"_s);
        model.setUploadTarget(u"diwali"_s, true);
        QCOMPARE(changedRowNumbers(), QList<int>{2});
        QCOMPARE(model.data(model.index(2), GroupListModel::UploadStateTextRole).toString(),
                 u"Waiting for network"_s);
        QVERIFY(model.data(model.index(2), GroupListModel::AccessibleSummaryRole)
                    .toString()
                    .endsWith(u", Upload waiting for network"_s));
        model.setUploadTarget(u"diwali"_s, false);
        QCOMPARE(changedRowNumbers(), QList<int>{2});
        QCOMPARE(model.data(model.index(2), GroupListModel::UploadStateTextRole).toString(),
                 u"Uploading…"_s);

        // A group not listed (another account's, or outside the search) marks no card; the
        // mark comes back when the list changes to include it.
        model.setUploadTarget(u"elsewhere"_s);
        QCOMPARE(marked(), (QList<bool>{false, false, false}));
        model.setGroups({group(u"Elsewhere"_s, u"asha"_s, 0, 1, QJsonValue())}, u"asha"_s);
        QCOMPARE(marked(), QList<bool>{true});
        model.setUploadTarget(QString());
        QCOMPARE(marked(), QList<bool>{false});
    }
};

QTEST_GUILESS_MAIN(TestGroupListModel)
#include "tst_group_list_model.moc"
