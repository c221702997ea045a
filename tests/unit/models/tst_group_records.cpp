#include "models/group_model.h"
#include "record_test_support.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class TestGroupRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFullRow()
    {
        const GroupModel group = GroupModel::fromJson(fixture(u"group_full.json"_s));
        QCOMPARE(group.groupId(), u"9b2f4c1e-0d3a-4e7b-8c6f-1a2b3c4d5e6f"_s);
        QCOMPARE(group.name(), u"Goa Trip"_s);
        QCOMPARE(group.description(), u"Beach week"_s);
        QCOMPARE(group.avatarUrl(), u"groups/9b2f4c1e/avatar.jpg"_s);
        QCOMPARE(group.inviteCode(), u"48213907"_s);
        QCOMPARE(group.createdBy(), u"6f1c2d0e-8a4b-4c1e-9f3a-2b7d5e9c1a40"_s);
        QVERIFY(!group.settings().isPhotosSectionEnabled());
        QVERIFY(group.settings().anyMemberCanAddPhoto());
        QVERIFY(group.showAds());
        QVERIFY(!group.isActive());
        QCOMPARE(group.memberCount(), 4);
        QCOMPARE(group.photoCount(), 27);
        QCOMPARE(group.createdAt(), u"2025-03-05T09:00:00.123456+00:00"_s);
        QCOMPARE(group.updatedAt(), u"2025-03-06T18:30:00+00:00"_s);

        // The element that is no object is skipped; order is kept.
        QCOMPARE(group.folders().size(), 2);
        const GroupFolder &day1 = group.folders().at(0);
        QCOMPARE(day1.folderId(), u"f-1"_s);
        QCOMPARE(day1.name(), u"Day 1"_s);
        QCOMPARE(day1.createdAt(), u"2025-03-05T10:00:00+00:00"_s);
        QCOMPARE(day1.photoCount(), 12);
        QCOMPARE(day1.coverUrl(), u"photos/9b2f4c1e/f1/cover.jpg"_s);
        const GroupFolder &day2 = group.folders().at(1);
        QCOMPARE(day2.folderId(), u"f-2"_s);
        QCOMPARE(day2.photoCount(), 0);
        QCOMPARE(day2.createdAt(), std::nullopt);
        QCOMPARE(day2.coverUrl(), std::nullopt);
    }

    void missingAndNullTakeDefaults()
    {
        const QJsonObject allNull = row(R"({"group_id": null, "name": null, "description": null,
            "avatar_url": null, "invite_code": null, "created_by": null, "settings": null,
            "show_ads": null, "is_active": null, "member_count": null, "photo_count": null,
            "group_folders": null, "folders": null, "created_at": null, "updated_at": null})");
        for (const QJsonObject &json : {QJsonObject(), allNull}) {
            const GroupModel group = GroupModel::fromJson(json);
            QCOMPARE(group.groupId(), QString());
            QCOMPARE(group.name(), QString());
            QCOMPARE(group.description(), std::nullopt);
            QCOMPARE(group.avatarUrl(), std::nullopt);
            QCOMPARE(group.inviteCode(), QString());
            QCOMPARE(group.createdBy(), QString());
            QVERIFY(group.settings().isPhotosSectionEnabled());
            QVERIFY(!group.settings().anyMemberCanAddPhoto());
            QVERIFY(!group.showAds());
            QVERIFY(group.isActive());
            QCOMPARE(group.memberCount(), 1);
            QCOMPARE(group.photoCount(), 0);
            QVERIFY(group.folders().isEmpty());
            QCOMPARE(group.createdAt(), std::nullopt);
            QCOMPARE(group, GroupModel());
        }
        // An empty avatar is kept as text: screens tell it from a missing one.
        QCOMPARE(GroupModel::fromJson(row(R"({"avatar_url": ""})")).avatarUrl(), QString());
    }

    void settingsComeFromObjectElseFromRow_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("photosEnabled");
        QTest::addColumn<bool>("anyMemberCanAdd");
        QTest::newRow("object wins over row keys")
            << row(R"({"settings": {"any_member_can_add_photo": true},
                       "is_photos_section_enabled": false, "any_member_can_add_photo": false})")
            << true << true;
        QTest::newRow("empty object takes defaults")
            << row(R"({"settings": {}, "any_member_can_add_photo": true})") << true << false;
        QTest::newRow("null settings reads the row")
            << fixture(u"group_flat_settings.json"_s) << true << true;
        QTest::newRow("text settings reads the row")
            << row(R"({"settings": "x", "is_photos_section_enabled": false})") << false << false;
        QTest::newRow("array settings reads the row")
            << row(R"({"settings": [], "any_member_can_add_photo": true})") << true << true;
    }

    void settingsComeFromObjectElseFromRow()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, photosEnabled);
        QFETCH(bool, anyMemberCanAdd);
        const GroupSettings settings = GroupModel::fromJson(json).settings();
        QCOMPARE(settings.isPhotosSectionEnabled(), photosEnabled);
        QCOMPARE(settings.anyMemberCanAddPhoto(), anyMemberCanAdd);
    }

    void foldersComeFromGroupFoldersElseFolders_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QStringList>("folderIds");
        QTest::newRow("both keys: group_folders")
            << row(R"({"group_folders": [{"folder_id": "a"}], "folders": [{"folder_id": "b"}]})")
            << QStringList{u"a"_s};
        QTest::newRow("group_folders null: folders")
            << row(R"({"group_folders": null, "folders": [{"folder_id": "b"}]})")
            << QStringList{u"b"_s};
        QTest::newRow("empty group_folders is taken")
            << row(R"({"group_folders": [], "folders": [{"folder_id": "b"}]})") << QStringList();
        QTest::newRow("group_folders text: none")
            << row(R"({"group_folders": "x", "folders": [{"folder_id": "b"}]})") << QStringList();
        QTest::newRow("folders text: none") << row(R"({"folders": "x"})") << QStringList();
        QTest::newRow("folders object: none")
            << row(R"({"folders": {"folder_id": "b"}})") << QStringList();
        QTest::newRow("non-objects skipped")
            << row(R"({"folders": [1, null, [], {"folder_id": "c"}, "d"]})") << QStringList{u"c"_s};
    }

    void foldersComeFromGroupFoldersElseFolders()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QStringList, folderIds);
        const GroupModel group = GroupModel::fromJson(json);
        QStringList ids;
        for (const GroupFolder &folder : group.folders())
            ids.append(folder.folderId());
        QCOMPARE(ids, folderIds);
    }

    void folderPhotoCountIsTruncated_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("count");
        QTest::newRow("fraction") << QJsonValue(12.7) << 12;
        QTest::newRow("negative fraction") << QJsonValue(-2.9) << -2;
        QTest::newRow("whole") << QJsonValue(40) << 40;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
    }

    void folderPhotoCountIsTruncated()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, count);
        QJsonObject json{{u"folder_id"_s, u"f"_s}};
        if (!value.isUndefined())
            json.insert(u"photo_count"_s, value);
        QCOMPARE(GroupFolder::fromJson(json).photoCount(), count);
    }

    void wrongTypeFailsTheRecord_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("valueText");
        const auto with = [](const QString &key, const QJsonValue &value) {
            QJsonObject json = fixture(u"group_full.json"_s);
            json.insert(key, value);
            return json;
        };
        QTest::newRow("group_id number") << with(u"group_id"_s, 5) << u"group_id"_s << u"5"_s;
        QTest::newRow("name bool") << with(u"name"_s, true) << u"name"_s << QString();
        QTest::newRow("description array")
            << with(u"description"_s, QJsonArray{u"Secret"_s}) << u"description"_s << u"Secret"_s;
        QTest::newRow("invite_code number")
            << with(u"invite_code"_s, 48213907) << u"invite_code"_s << u"48213907"_s;
        QTest::newRow("show_ads text")
            << with(u"show_ads"_s, u"true"_s) << u"show_ads"_s << QString();
        QTest::newRow("is_active number") << with(u"is_active"_s, 1) << u"is_active"_s << QString();
        QTest::newRow("member_count fraction")
            << with(u"member_count"_s, 1.5) << u"member_count"_s << u"1.5"_s;
        QTest::newRow("member_count text")
            << with(u"member_count"_s, u"3"_s) << u"member_count"_s << QString();
        QTest::newRow("photo_count beyond int")
            << with(u"photo_count"_s, 3e10) << u"photo_count"_s << QString();
        QTest::newRow("updated_at number")
            << with(u"updated_at"_s, 7) << u"updated_at"_s << QString();
        QTest::newRow("settings key text")
            << with(u"settings"_s, QJsonObject{{u"any_member_can_add_photo"_s, u"yes"_s}})
            << u"any_member_can_add_photo"_s << u"yes"_s;
        QTest::newRow("row setting number")
            << row(R"({"settings": null, "is_photos_section_enabled": 0})")
            << u"is_photos_section_enabled"_s << QString();
        QTest::newRow("folder photo_count text")
            << row(R"({"folders": [{"photo_count": "12"}]})") << u"photo_count"_s << QString();
        QTest::newRow("folder photo_count beyond int")
            << row(R"({"folders": [{"photo_count": 1e12}]})") << u"photo_count"_s << QString();
        QTest::newRow("folder name number")
            << row(R"({"group_folders": [{"name": 3}]})") << u"name"_s << QString();
    }

    void wrongTypeFailsTheRecord()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, key);
        QFETCH(QString, valueText);
        QVERIFY(failsNaming([&] { (void)GroupModel::fromJson(json); }, key, valueText));
    }

    void keysNotReadMayHoldAnything()
    {
        // The settings object hides the row's own switches, and an unused fallback is not read.
        QJsonObject json = fixture(u"group_full.json"_s);
        json.insert(u"any_member_can_add_photo"_s, u"maybe"_s);
        json.insert(u"folders"_s, 12);
        json.insert(u"members"_s, QJsonArray{1, 2});
        QCOMPARE(GroupModel::fromJson(json), GroupModel::fromJson(fixture(u"group_full.json"_s)));
    }

    void toJsonWritesRecordForm()
    {
        const GroupModel group = GroupModel::fromJson(fixture(u"group_flat_settings.json"_s));
        const QJsonObject expected{
            {u"group_id"_s, u"g-2"_s},
            {u"name"_s, u"Office party"_s},
            {u"description"_s, QJsonValue::Null},
            {u"avatar_url"_s, QJsonValue::Null},
            {u"invite_code"_s, u""_s},
            {u"created_by"_s, u""_s},
            {u"settings"_s, QJsonObject{{u"is_photos_section_enabled"_s, true},
                                        {u"any_member_can_add_photo"_s, true}}},
            {u"show_ads"_s, false},
            {u"is_active"_s, true},
            {u"member_count"_s, 1},
            {u"photo_count"_s, 0},
            {u"folders"_s, QJsonArray{QJsonObject{{u"folder_id"_s, u"f-9"_s},
                                                  {u"name"_s, u"Stage"_s},
                                                  {u"created_at"_s, QJsonValue::Null},
                                                  {u"photo_count"_s, 3},
                                                  {u"cover_url"_s, QJsonValue::Null}}}},
            {u"created_at"_s, QJsonValue::Null},
            {u"updated_at"_s, QJsonValue::Null},
        };
        QCOMPARE(group.toJson(), expected);
    }

    void jsonFormReadsBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("full") << u"group_full.json"_s;
        QTest::newRow("flat settings") << u"group_flat_settings.json"_s;
    }

    void jsonFormReadsBack()
    {
        QFETCH(QString, name);
        const GroupModel group = GroupModel::fromJson(fixture(name));
        const GroupModel again = GroupModel::fromJson(group.toJson());
        QCOMPARE(again, group);
        QCOMPARE(again.folders().size(), group.folders().size());
        QVERIFY(!group.folders().isEmpty());
    }

    void allPhotosFolderIsReserved()
    {
        const GroupFolder all = GroupFolder::allPhotos(27);
        QCOMPARE(all.folderId(), u"__all_photos__"_s);
        QCOMPARE(all.name(), u"All Photos"_s);
        QCOMPARE(all.photoCount(), 27);
        QCOMPARE(all.createdAt(), std::nullopt);
        QCOMPARE(all.coverUrl(), std::nullopt);
        QVERIFY(all.isAllPhotos());
        QVERIFY(GroupFolder::fromJson(row(R"({"folder_id": "__all_photos__"})")).isAllPhotos());
        QVERIFY(!GroupFolder::fromJson(row(R"({"folder_id": "f-1"})")).isAllPhotos());
        QVERIFY(!GroupFolder().isAllPhotos());
    }

    void qmlReadsTheFields()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(import QtQml
            QtObject {
                property var group
                readonly property string summary: [group.name, group.memberCount,
                    group.settings.anyMemberCanAddPhoto, group.folders.length,
                    group.folders[0].name, group.folders[0].photoCount,
                    group.folders[1].coverUrl === undefined, group.description === undefined,
                    group.avatarUrl].join("|")
            })",
                          QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        const GroupModel group = GroupModel::fromJson(row(R"({"name": "Trip", "group_folders": [
                {"name": "Day 1", "photo_count": 3, "cover_url": "c.jpg"}, {"name": "Day 2"}],
                "avatar_url": "", "any_member_can_add_photo": true})"));
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{u"group"_s, QVariant::fromValue(group)}}));
        QVERIFY(object);
        QCOMPARE(object->property("summary").toString(), u"Trip|1|true|2|Day 1|3|true|true|"_s);
    }
};

QTEST_GUILESS_MAIN(TestGroupRecords)
#include "tst_group_records.moc"
