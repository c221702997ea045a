#include "models/group_section.h"
#include "models/photo_model.h"
#include "models/row_reader.h"
#include "record_test_support.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(GroupSection)

class TestPhotoRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFullRow()
    {
        const PhotoModel photo = PhotoModel::fromJson(fixture(u"photo_full.json"_s));
        QCOMPARE(photo.photoId(), u"p-1"_s);
        QCOMPARE(photo.groupId(), u"g-1"_s);
        QCOMPARE(photo.uploadedBy(), u"u-1"_s);
        QCOMPARE(photo.imageUrl(), u"photos/g-1/p-1.jpg"_s);
        QCOMPARE(photo.thumbUrl(), u"photos/g-1/p-1_thumb.jpg"_s);
        QCOMPARE(photo.thumbOrImageUrl(), u"photos/g-1/p-1_thumb.jpg"_s);
        QCOMPARE(photo.folderId(), u"f-1"_s);
        QCOMPARE(photo.faceIds(), (QStringList{u"face-a"_s, u"face-b"_s}));
        QCOMPARE(photo.width(), 4032);
        QCOMPARE(photo.height(), 3024);
        QCOMPARE(photo.fileSize(), Q_INT64_C(5368709120));
        QCOMPARE(photo.processingStatus(), u"pending"_s);
        QVERIFY(photo.isDeleted());
        QCOMPARE(photo.createdAt(), u"2025-03-05T10:00:00+00:00"_s);
        QCOMPARE(photo.takenAt(), u"2025-03-04T08:15:00"_s);
        QCOMPARE(photo.uploadedByName(), u"Ann Lee"_s);
        QCOMPARE(photo.mediaType(), u"video"_s);
        QCOMPARE(photo.compressedSize(), Q_INT64_C(812345));
        QCOMPARE(photo.creditCostAtUpload(), 2);
        // The per-user flags override the row's.
        QVERIFY(!photo.isFavourite());
        QVERIFY(photo.isHidden());
    }

    void missingAndNullTakeDefaults()
    {
        const QJsonObject allNull = row(R"({"photo_id": null, "thumb_url": null,
            "face_ids": null, "faces": null, "width": null, "file_size": null,
            "processing_status": null, "is_deleted": null, "uploaded_by_name": null,
            "users": null, "user": null, "media_type": null, "compressed_size": null,
            "credit_cost_at_upload": null, "is_favourite": null, "is_hidden": null,
            "photo_user_flags": null})");
        for (const QJsonObject &json : {QJsonObject(), allNull}) {
            const PhotoModel photo = PhotoModel::fromJson(json);
            QCOMPARE(photo.photoId(), QString());
            QCOMPARE(photo.imageUrl(), QString());
            QCOMPARE(photo.thumbUrl(), std::nullopt);
            QCOMPARE(photo.folderId(), std::nullopt);
            QVERIFY(photo.faceIds().isEmpty());
            QCOMPARE(photo.width(), std::nullopt);
            QCOMPARE(photo.height(), std::nullopt);
            QCOMPARE(photo.fileSize(), std::nullopt);
            QCOMPARE(photo.processingStatus(), u"done"_s);
            QVERIFY(!photo.isDeleted());
            QCOMPARE(photo.uploadedByName(), std::nullopt);
            QCOMPARE(photo.mediaType(), u"image"_s);
            QCOMPARE(photo.compressedSize(), std::nullopt);
            QCOMPARE(photo.creditCostAtUpload(), 1);
            QVERIFY(!photo.isFavourite());
            QVERIFY(!photo.isHidden());
            QCOMPARE(photo, PhotoModel());
        }
    }

    void thumbnailFallsBackToImage()
    {
        const PhotoModel noThumb = PhotoModel::fromJson(fixture(u"photo_embedded.json"_s));
        QCOMPARE(noThumb.thumbOrImageUrl(), u"https://cdn.example.com/p-2.jpg"_s);
        const PhotoModel emptyThumb =
            PhotoModel::fromJson(row(R"({"image_url": "i.jpg", "thumb_url": ""})"));
        QCOMPARE(emptyThumb.thumbOrImageUrl(), QString());
    }

    void faceIds_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("face objects: texts, blanks dropped")
            << fixture(u"photo_embedded.json"_s) << QStringList{u"7"_s, u"face-c"_s};
        QTest::newRow("face_ids wins")
            << row(R"({"face_ids": ["a"], "faces": [{"face_id": "b"}]})") << QStringList{u"a"_s};
        QTest::newRow("empty face_ids wins")
            << row(R"({"face_ids": [], "faces": [{"face_id": "b"}]})") << QStringList();
        QTest::newRow("face_ids kept as they are")
            << row(R"({"face_ids": ["", "a", "a"]})") << QStringList{u""_s, u"a"_s, u"a"_s};
        QTest::newRow("face_ids text: faces")
            << row(R"({"face_ids": "a", "faces": [{"face_id": "b"}]})") << QStringList{u"b"_s};
        QTest::newRow("face_id text forms")
            << row(R"({"faces": [{"face_id": 2.5}, {"face_id": true}, {"face_id": ""},
                                 {"face_id": -3}]})")
            << QStringList{u"2.5"_s, u"true"_s, u"-3"_s};
        QTest::newRow("faces object: none")
            << row(R"({"faces": {"face_id": "b"}})") << QStringList();
    }

    void faceIds()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QStringList, ids);
        QCOMPARE(PhotoModel::fromJson(json).faceIds(), ids);
    }

    void uploaderName_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QVariant>("name");
        QTest::newRow("own key") << row(R"({"uploaded_by_name": "A", "users": {"name": "B"}})")
                                 << QVariant(u"A"_s);
        QTest::newRow("empty own key")
            << row(R"({"uploaded_by_name": "", "users": {"name": "B"}})") << QVariant(u""_s);
        QTest::newRow("null own key: users")
            << fixture(u"photo_embedded.json"_s) << QVariant(u"Ben Roy"_s);
        QTest::newRow("users null: user")
            << row(R"({"users": null, "user": {"name": "C"}})") << QVariant(u"C"_s);
        QTest::newRow("users wins over user")
            << row(R"({"users": {"name": "B"}, "user": {"name": "C"}})") << QVariant(u"B"_s);
        QTest::newRow("users not an object: absent")
            << row(R"({"users": [{"name": "B"}], "user": {"name": "C"}})") << QVariant();
        QTest::newRow("user without name") << row(R"({"user": {"email": "x"}})") << QVariant();
    }

    void uploaderName()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QVariant, name);
        const std::optional<QString> read = PhotoModel::fromJson(json).uploadedByName();
        QCOMPARE(read.has_value(), name.isValid());
        if (read)
            QCOMPARE(*read, name.toString());
    }

    void userFlagsOverrideRowFlags_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("favourite");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("first of list")
            << row(R"({"is_favourite": true, "photo_user_flags": [{"is_favourite": false},
                                                                  {"is_favourite": true}]})")
            << false << false;
        QTest::newRow("empty list keeps row")
            << row(R"({"is_favourite": true, "photo_user_flags": []})") << true << false;
        QTest::newRow("object itself")
            << row(R"({"photo_user_flags": {"is_hidden": true}})") << false << true;
        QTest::newRow("null flag keeps row") << row(R"({"is_favourite": true, "is_hidden": true,
                       "photo_user_flags": [{"is_favourite": null}]})")
                                             << true << true;
        QTest::newRow("list of non-object keeps row")
            << row(R"({"is_hidden": true, "photo_user_flags": [true]})") << false << true;
        QTest::newRow("text keeps row")
            << row(R"({"is_favourite": true, "photo_user_flags": "x"})") << true << false;
    }

    void userFlagsOverrideRowFlags()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, favourite);
        QFETCH(bool, hidden);
        const PhotoModel photo = PhotoModel::fromJson(json);
        QCOMPARE(photo.isFavourite(), favourite);
        QCOMPARE(photo.isHidden(), hidden);
    }

    void wrongTypeFailsTheRecord_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("valueText");
        QTest::newRow("width fraction") << row(R"({"width": 1.5})") << u"width"_s << u"1.5"_s;
        QTest::newRow("height text") << row(R"({"height": "300"})") << u"height"_s << u"300"_s;
        QTest::newRow("width beyond int")
            << row(R"({"width": 4294967296})") << u"width"_s << QString();
        QTest::newRow("file_size fraction")
            << row(R"({"file_size": 10.25})") << u"file_size"_s << u"10.25"_s;
        QTest::newRow("compressed_size bool")
            << row(R"({"compressed_size": true})") << u"compressed_size"_s << QString();
        QTest::newRow("credit cost fraction")
            << row(R"({"credit_cost_at_upload": 0.5})") << u"credit_cost_at_upload"_s << QString();
        QTest::newRow("image_url number")
            << row(R"({"image_url": 12})") << u"image_url"_s << QString();
        QTest::newRow("thumb_url object")
            << row(R"({"thumb_url": {}})") << u"thumb_url"_s << QString();
        QTest::newRow("is_deleted text")
            << row(R"({"is_deleted": "true"})") << u"is_deleted"_s << QString();
        QTest::newRow("is_hidden number")
            << row(R"({"is_hidden": 0})") << u"is_hidden"_s << QString();
        QTest::newRow("face_ids element number")
            << row(R"({"face_ids": ["a", 3]})") << u"face_ids"_s << QString();
        QTest::newRow("uploaded_by_name number")
            << row(R"({"uploaded_by_name": 77})") << u"uploaded_by_name"_s << u"77"_s;
        QTest::newRow("embedded user name number")
            << row(R"({"users": {"name": 77}})") << u"name"_s << u"77"_s;
        QTest::newRow("user flag text") << row(R"({"photo_user_flags": [{"is_favourite": "yes"}]})")
                                        << u"is_favourite"_s << u"yes"_s;
        QTest::newRow("taken_at number")
            << row(R"({"taken_at": 1700000000})") << u"taken_at"_s << u"1700000000"_s;
    }

    void wrongTypeFailsTheRecord()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, key);
        QFETCH(QString, valueText);
        QVERIFY(failsNaming([&] { (void)PhotoModel::fromJson(json); }, key, valueText));
    }

    void integersMayBeWrittenWithPoint()
    {
        // JSON has one number type: 4032.0 is the integer 4032.
        const PhotoModel photo = PhotoModel::fromJson(row(R"({"width": 4032.0, "height": -1})"));
        QCOMPARE(photo.width(), 4032);
        QCOMPARE(photo.height(), -1);
    }

    void toJsonWritesRecordForm()
    {
        const PhotoModel photo = PhotoModel::fromJson(fixture(u"photo_full.json"_s));
        const QJsonObject expected{
            {u"photo_id"_s, u"p-1"_s},
            {u"group_id"_s, u"g-1"_s},
            {u"uploaded_by"_s, u"u-1"_s},
            {u"image_url"_s, u"photos/g-1/p-1.jpg"_s},
            {u"thumb_url"_s, u"photos/g-1/p-1_thumb.jpg"_s},
            {u"folder_id"_s, u"f-1"_s},
            {u"face_ids"_s, QJsonArray{u"face-a"_s, u"face-b"_s}},
            {u"width"_s, 4032},
            {u"height"_s, 3024},
            {u"file_size"_s, Q_INT64_C(5368709120)},
            {u"processing_status"_s, u"pending"_s},
            {u"is_deleted"_s, true},
            {u"media_type"_s, u"video"_s},
            {u"compressed_size"_s, 812345},
            {u"credit_cost_at_upload"_s, 2},
        };
        QCOMPARE(photo.toJson(), expected);

        const QJsonObject empty = PhotoModel().toJson();
        QCOMPARE(empty.value(u"thumb_url"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(empty.value(u"width"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(empty.value(u"face_ids"_s), QJsonValue(QJsonArray()));

        // Everything written reads back; the flags and names not written take their defaults.
        const PhotoModel again = PhotoModel::fromJson(photo.toJson());
        QCOMPARE(again.fileSize(), photo.fileSize());
        QCOMPARE(again.faceIds(), photo.faceIds());
        QCOMPARE(again.uploadedByName(), std::nullopt);
        QVERIFY(!again.isHidden());
    }

    void copyWithChangesOnlyTheGivenFlags()
    {
        const PhotoModel photo = PhotoModel::fromJson(fixture(u"photo_full.json"_s));
        const PhotoModel unhidden = photo.copyWith({.isHidden = false});
        QCOMPARE(unhidden.isHidden(), false);
        QCOMPARE(unhidden.isFavourite(), photo.isFavourite());
        QCOMPARE(unhidden.isDeleted(), photo.isDeleted());
        QCOMPARE(unhidden.photoId(), photo.photoId());
        QCOMPARE(unhidden.uploadedByName(), photo.uploadedByName());

        const PhotoModel plain = PhotoModel::fromJson(fixture(u"photo_embedded.json"_s));
        const PhotoModel shown = plain.copyWith({.isHidden = true});
        QVERIFY(shown.isHidden());
        QVERIFY(shown.isFavourite());
        QVERIFY(!shown.isDeleted());
        QVERIFY(!plain.isHidden());

        const PhotoModel all =
            plain.copyWith({.isDeleted = true, .isFavourite = false, .isHidden = true});
        QVERIFY(all.isDeleted() && !all.isFavourite() && all.isHidden());
        QCOMPARE(plain.copyWith({}), plain);
    }

    void replyListKeepsObjectElements_data()
    {
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<QStringList>("photoIds");
        const QJsonObject a{{u"photo_id"_s, u"a"_s}};
        const QJsonObject b{{u"photo_id"_s, u"b"_s}};
        QTest::newRow("in reply order")
            << QJsonValue(QJsonArray{b, a}) << QStringList{u"b"_s, u"a"_s};
        QTest::newRow("non-objects skipped")
            << QJsonValue(QJsonArray{1, a, QJsonValue::Null, u"b"_s, QJsonArray{b}})
            << QStringList{u"a"_s};
        QTest::newRow("object reply") << QJsonValue(a) << QStringList();
        QTest::newRow("null reply") << QJsonValue(QJsonValue::Null) << QStringList();
        QTest::newRow("text reply") << QJsonValue(u"[]"_s) << QStringList();
    }

    void replyListKeepsObjectElements()
    {
        QFETCH(QJsonValue, reply);
        QFETCH(QStringList, photoIds);
        QStringList ids;
        for (const PhotoModel &photo : recordsFromJson<PhotoModel>(reply))
            ids.append(photo.photoId());
        QCOMPARE(ids, photoIds);
    }

    void replyListFailsOnABadRow()
    {
        const QJsonArray reply{QJsonObject{{u"photo_id"_s, u"a"_s}},
                               QJsonObject{{u"width"_s, u"wide"_s}}};
        QVERIFY(
            failsNaming([&] { (void)recordsFromJson<PhotoModel>(reply); }, u"width"_s, u"wide"_s));
    }

    void sectionNames_data()
    {
        QTest::addColumn<GroupSection>("section");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << GroupSection::myPhotos << u"myPhotos"_s;
        QTest::newRow("1") << GroupSection::myFavourites << u"myFavourites"_s;
        QTest::newRow("2") << GroupSection::folders << u"folders"_s;
        QTest::newRow("3") << GroupSection::hiddenPhotos << u"hiddenPhotos"_s;
        QTest::newRow("4") << GroupSection::deletedPhotos << u"deletedPhotos"_s;
    }

    void sectionNames()
    {
        QFETCH(GroupSection, section);
        QFETCH(QString, name);
        QCOMPARE(groupSectionName(section), name);
        QCOMPARE(groupSectionFromName(name), section);
        QCOMPARE(int(section), QTest::currentDataTag()[0] - '0');
    }

    void unknownSectionNameIsMyPhotos()
    {
        for (const QString &name : {QString(), u"MyFavourites"_s, u"hidden"_s, u" folders"_s})
            QCOMPARE(groupSectionFromName(name), GroupSection::myPhotos);
    }

    void sectionImpliesItsFlag_data()
    {
        QTest::addColumn<GroupSection>("section");
        QTest::addColumn<bool>("favourite");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("my photos as read") << GroupSection::myPhotos << false << false << false;
        QTest::newRow("favourites") << GroupSection::myFavourites << true << false << false;
        QTest::newRow("hidden") << GroupSection::hiddenPhotos << false << true << false;
        QTest::newRow("deleted") << GroupSection::deletedPhotos << false << false << true;
    }

    void sectionImpliesItsFlag()
    {
        QFETCH(GroupSection, section);
        QFETCH(bool, favourite);
        QFETCH(bool, hidden);
        QFETCH(bool, deleted);
        // The row says the opposite of the section; the section wins.
        const PhotoModel photo = PhotoModel::fromJson(row(R"({"photo_id": "p",
            "is_favourite": false, "is_hidden": false, "is_deleted": false})"));
        const PhotoModel listed = photo.withSectionFlag(section);
        QCOMPARE(listed.isFavourite(), favourite);
        QCOMPARE(listed.isHidden(), hidden);
        QCOMPARE(listed.isDeleted(), deleted);
        QCOMPARE(listed.photoId(), u"p"_s);
    }
};

QTEST_GUILESS_MAIN(TestPhotoRecords)
#include "tst_photo_records.moc"
