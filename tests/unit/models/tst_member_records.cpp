#include "models/group_members_preview.h"
#include "models/member_model.h"
#include "record_test_support.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(MemberAccessLevel)

class TestMemberRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFullRow()
    {
        const MemberModel member = MemberModel::fromJson(fixture(u"member_full.json"_s));
        QCOMPARE(member.memberId(), u"m-1"_s);
        QCOMPARE(member.groupId(), u"g-1"_s);
        QCOMPARE(member.userId(), u"u-1"_s);
        QCOMPARE(member.accessLevel(), MemberAccessLevel::full);
        // The permissions object wins over the row's own column.
        QVERIFY(member.permissions().canAddPhoto());
        QCOMPARE(member.selfieFaceId(), u"face-1"_s);
        QCOMPARE(member.selfieUrl(), u"selfies/u-1.jpg"_s);
        QCOMPARE(member.matchedPersonId(), u"person-3"_s);
        QVERIFY(member.hasCompletedSelfie());
        QCOMPARE(member.selfiePersonIds(), (QStringList{u"person-3"_s, u"person-8"_s}));
        QCOMPARE(member.selfieCount(), 2);
        QVERIFY(!member.isActive());
        QCOMPARE(member.joinedAt(), u"2025-03-05T09:10:00+00:00"_s);
        QCOMPARE(member.createdAt(), u"2025-03-05T09:10:00+00:00"_s);
        QCOMPARE(member.updatedAt(), u"2025-03-06T09:10:00+00:00"_s);
        QCOMPARE(member.userName(), u"Ann Lee"_s);
        QCOMPARE(member.userEmail(), u"ann@example.com"_s);
        QCOMPARE(member.userPhone(), u"+919812345678"_s);
        QCOMPARE(member.userAvatarUrl(), u"avatars/u-1/a.jpg"_s);
        QVERIFY(member.canSeeAllPhotos());
        QCOMPARE(member.displayName(), u"Ann Lee"_s);
    }

    void missingAndNullTakeDefaults()
    {
        const QJsonObject allNull = row(R"({"member_id": null, "access_level": null,
            "permissions": null, "can_add_photo": null, "selfie_face_id": null,
            "has_completed_selfie": null, "selfie_person_ids": null, "selfie_count": null,
            "is_active": null, "user_name": null, "users": null, "user": null})");
        for (const QJsonObject &json : {QJsonObject(), allNull}) {
            const MemberModel member = MemberModel::fromJson(json);
            QCOMPARE(member.memberId(), QString());
            QCOMPARE(member.groupId(), QString());
            QCOMPARE(member.userId(), QString());
            QCOMPARE(member.accessLevel(), MemberAccessLevel::view);
            QVERIFY(!member.permissions().canAddPhoto());
            QCOMPARE(member.selfieFaceId(), std::nullopt);
            QVERIFY(!member.hasCompletedSelfie());
            QVERIFY(member.selfiePersonIds().isEmpty());
            QCOMPARE(member.selfieCount(), 0);
            QVERIFY(member.isActive());
            QCOMPARE(member.userName(), std::nullopt);
            QCOMPARE(member.displayName(), std::nullopt);
            QVERIFY(!member.canSeeAllPhotos());
            QCOMPARE(member, MemberModel());
        }
    }

    void accessLevelFromText_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<MemberAccessLevel>("level");
        QTest::addColumn<bool>("seesAll");
        QTest::newRow("owner") << row(R"({"access_level": "owner"})") << MemberAccessLevel::owner
                               << true;
        QTest::newRow("full") << row(R"({"access_level": "full"})") << MemberAccessLevel::full
                              << true;
        QTest::newRow("view") << row(R"({"access_level": "view"})") << MemberAccessLevel::view
                              << false;
        QTest::newRow("unknown") << row(R"({"access_level": "admin"})") << MemberAccessLevel::view
                                 << false;
        QTest::newRow("other case")
            << row(R"({"access_level": "Owner"})") << MemberAccessLevel::view << false;
        QTest::newRow("missing") << QJsonObject() << MemberAccessLevel::view << false;
    }

    void accessLevelFromText()
    {
        QFETCH(QJsonObject, json);
        QFETCH(MemberAccessLevel, level);
        QFETCH(bool, seesAll);
        const MemberModel member = MemberModel::fromJson(json);
        QCOMPARE(member.accessLevel(), level);
        QCOMPARE(member.canSeeAllPhotos(), seesAll);
        QCOMPARE(memberAccessLevelFromText(memberAccessLevelText(level)), level);
    }

    void permissionsFromObjectElseRow_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("canAdd");
        QTest::newRow("object") << row(R"({"permissions": {"can_add_photo": true}})") << true;
        QTest::newRow("object without key, row true")
            << row(R"({"permissions": {}, "can_add_photo": true})") << false;
        QTest::newRow("text: row")
            << row(R"({"permissions": "all", "can_add_photo": true})") << true;
        QTest::newRow("list: row") << row(R"({"permissions": [], "can_add_photo": true})") << true;
        QTest::newRow("text, no row key") << row(R"({"permissions": "all"})") << false;
    }

    void permissionsFromObjectElseRow()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, canAdd);
        QCOMPARE(MemberModel::fromJson(json).permissions().canAddPhoto(), canAdd);
    }

    void displayDataFromRowElseEmbeddedUser()
    {
        // "users" is null, so "user" is read; the row's own email wins over it.
        const MemberModel member = MemberModel::fromJson(fixture(u"member_nested_user.json"_s));
        QCOMPARE(member.userName(), u"Ben Roy"_s);
        QCOMPARE(member.userEmail(), u"top@example.com"_s);
        QCOMPARE(member.userPhone(), u"+15550100"_s);
        QCOMPARE(member.userAvatarUrl(), u"avatars/u-2/b.jpg"_s);
        QCOMPARE(member.accessLevel(), MemberAccessLevel::view);
        QVERIFY(member.permissions().canAddPhoto());

        const MemberModel fromUsers = MemberModel::fromJson(
            row(R"({"users": {"name": "A"}, "user": {"name": "B", "email": "b@x"}})"));
        QCOMPARE(fromUsers.userName(), u"A"_s);
        QCOMPARE(fromUsers.userEmail(), std::nullopt);
        const MemberModel notAMap =
            MemberModel::fromJson(row(R"({"users": "A", "user": {"name": "B"}})"));
        QCOMPARE(notAMap.userName(), std::nullopt);
    }

    void displayNameIsNameElseEmail_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QVariant>("name");
        QTest::newRow("name") << row(R"({"user_name": "A", "user_email": "a@x"})")
                              << QVariant(u"A"_s);
        QTest::newRow("email") << row(R"({"user_email": "a@x"})") << QVariant(u"a@x"_s);
        QTest::newRow("nested email")
            << row(R"({"users": {"email": "n@x"}})") << QVariant(u"n@x"_s);
        QTest::newRow("neither") << row(R"({"user_phone": "+1555"})") << QVariant();
    }

    void displayNameIsNameElseEmail()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QVariant, name);
        const std::optional<QString> read = MemberModel::fromJson(json).displayName();
        QCOMPARE(read.has_value(), name.isValid());
        if (read)
            QCOMPARE(*read, name.toString());
    }

    void selfiePersonIdsCopiedOnlyFromList()
    {
        QCOMPARE(MemberModel::fromJson(row(R"({"selfie_person_ids": "p-1"})")).selfiePersonIds(),
                 QStringList());
        QCOMPARE(MemberModel::fromJson(row(R"({"selfie_person_ids": ["p-1", "p-1"]})"))
                     .selfiePersonIds(),
                 (QStringList{u"p-1"_s, u"p-1"_s}));
    }

    void wrongTypeFailsTheRecord_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("valueText");
        QTest::newRow("member_id number")
            << row(R"({"member_id": 41})") << u"member_id"_s << u"41"_s;
        QTest::newRow("access_level number")
            << row(R"({"access_level": 1})") << u"access_level"_s << QString();
        QTest::newRow("permission text") << row(R"({"permissions": {"can_add_photo": "yes"}})")
                                         << u"can_add_photo"_s << u"yes"_s;
        QTest::newRow("row permission number")
            << row(R"({"can_add_photo": 1})") << u"can_add_photo"_s << QString();
        QTest::newRow("selfie_count fraction")
            << row(R"({"selfie_count": 2.5})") << u"selfie_count"_s << u"2.5"_s;
        QTest::newRow("is_active text")
            << row(R"({"is_active": "false"})") << u"is_active"_s << QString();
        QTest::newRow("selfie_person_ids element number")
            << row(R"({"selfie_person_ids": ["p", 9]})") << u"selfie_person_ids"_s << QString();
        QTest::newRow("user_phone number")
            << row(R"({"user_phone": 15550100})") << u"user_phone"_s << u"15550100"_s;
        QTest::newRow("nested phone number")
            << row(R"({"users": {"phone": 15550100}})") << u"phone"_s << u"15550100"_s;
        QTest::newRow("joined_at bool")
            << row(R"({"joined_at": true})") << u"joined_at"_s << QString();
    }

    void wrongTypeFailsTheRecord()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, key);
        QFETCH(QString, valueText);
        QVERIFY(failsNaming([&] { (void)MemberModel::fromJson(json); }, key, valueText));
    }

    void toJsonWritesRecordForm()
    {
        const MemberModel member = MemberModel::fromJson(fixture(u"member_nested_user.json"_s));
        const QJsonObject expected{
            {u"member_id"_s, u"m-2"_s},
            {u"group_id"_s, u"g-1"_s},
            {u"user_id"_s, u"u-2"_s},
            {u"access_level"_s, u"view"_s},
            {u"permissions"_s, QJsonObject{{u"can_add_photo"_s, true}}},
            {u"selfie_face_id"_s, QJsonValue::Null},
            {u"selfie_url"_s, QJsonValue::Null},
            {u"matched_person_id"_s, QJsonValue::Null},
            {u"has_completed_selfie"_s, false},
            {u"selfie_person_ids"_s, QJsonArray()},
            {u"selfie_count"_s, 0},
            {u"is_active"_s, true},
            {u"joined_at"_s, QJsonValue::Null},
            {u"user_name"_s, u"Ben Roy"_s},
            {u"user_email"_s, u"top@example.com"_s},
            {u"user_phone"_s, u"+15550100"_s},
            {u"user_avatar_url"_s, u"avatars/u-2/b.jpg"_s},
        };
        QCOMPARE(member.toJson(), expected);

        // The dates the record does not write are the only difference after a round trip.
        const MemberModel full = MemberModel::fromJson(fixture(u"member_full.json"_s));
        const QJsonObject written = full.toJson();
        QVERIFY(!written.contains(u"created_at"_s));
        QVERIFY(!written.contains(u"updated_at"_s));
        const MemberModel again = MemberModel::fromJson(written);
        QCOMPARE(again.createdAt(), std::nullopt);
        QCOMPARE(again.toJson(), written);
    }

    void copyWithChangesOnlyTheLevel()
    {
        const MemberModel member = MemberModel::fromJson(fixture(u"member_full.json"_s));
        const MemberModel demoted = member.copyWith({.accessLevel = MemberAccessLevel::view});
        QCOMPARE(demoted.accessLevel(), MemberAccessLevel::view);
        QVERIFY(!demoted.canSeeAllPhotos());
        QCOMPARE(member.accessLevel(), MemberAccessLevel::full);
        QCOMPARE(demoted.copyWith({.accessLevel = MemberAccessLevel::full}), member);
        QCOMPARE(member.copyWith({}), member);
    }

    void previewReadsMembersAndCounts()
    {
        const GroupMembersPreview preview =
            GroupMembersPreview::fromJson(fixture(u"members_preview.json"_s));
        QCOMPARE(preview.members().size(), 2);
        QCOMPARE(preview.members().at(0).memberId(), u"m-1"_s);
        QCOMPARE(preview.members().at(0).accessLevel(), MemberAccessLevel::owner);
        QCOMPARE(preview.members().at(1).memberId(), u"m-2"_s);
        QCOMPARE(preview.viewCount(), 5);
        // No total: the members read, not the entries sent.
        QCOMPARE(preview.totalCount(), 2);
        QCOMPARE(preview.callerAccess(), u"full"_s);
    }

    void previewDefaults_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("viewCount");
        QTest::addColumn<int>("totalCount");
        QTest::addColumn<QString>("callerAccess");
        QTest::newRow("empty") << QJsonObject() << 0 << 0 << 0 << u"view"_s;
        QTest::newRow("nulls") << row(R"({"members": null, "view_count": null, "total_count": null,
                       "caller_access": null})")
                               << 0 << 0 << 0 << u"view"_s;
        QTest::newRow("total given")
            << row(R"({"members": [{}], "total_count": 40})") << 1 << 0 << 40 << u"view"_s;
        QTest::newRow("caller text kept")
            << row(R"({"caller_access": "owner"})") << 0 << 0 << 0 << u"owner"_s;
    }

    void previewDefaults()
    {
        QFETCH(QJsonObject, json);
        QFETCH(int, members);
        QFETCH(int, viewCount);
        QFETCH(int, totalCount);
        QFETCH(QString, callerAccess);
        const GroupMembersPreview preview = GroupMembersPreview::fromJson(json);
        QCOMPARE(preview.members().size(), members);
        QCOMPARE(preview.viewCount(), viewCount);
        QCOMPARE(preview.totalCount(), totalCount);
        QCOMPARE(preview.callerAccess(), callerAccess);
    }

    void previewWrongTypeFails_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("members object")
            << row(R"({"members": {"member_id": "m"}})") << u"members"_s;
        QTest::newRow("view_count text") << row(R"({"view_count": "5"})") << u"view_count"_s;
        QTest::newRow("total_count fraction") << row(R"({"total_count": 4.5})") << u"total_count"_s;
        QTest::newRow("caller_access number")
            << row(R"({"caller_access": 2})") << u"caller_access"_s;
        QTest::newRow("member entry bad")
            << row(R"({"members": [{"selfie_count": "2"}]})") << u"selfie_count"_s;
    }

    void previewWrongTypeFails()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, key);
        QVERIFY(failsNaming([&] { (void)GroupMembersPreview::fromJson(json); }, key, QString()));
    }
};

QTEST_GUILESS_MAIN(TestMemberRecords)
#include "tst_member_records.moc"
