// Upload queue records, quality tiers and compression profiles: JSON forms, defaults and the
// credit arithmetic of the confirmation dialogs.
#include "config/compression_profiles.h"
#include "models/upload_bucket_model.h"
#include "models/upload_history_model.h"
#include "models/upload_item_model.h"
#include "models/upload_quality_model.h"
#include "services/native_image_compressor.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestUploadRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemWritesItsPersistedKeys()
    {
        const QDateTime created(QDate(2026, 3, 4), QTime(5, 6, 7, 8));
        UploadItemModel item(u"id-1"_s, u"/photos/a.jpg"_s, u"g1"_s, std::nullopt, u"image"_s,
                             std::nullopt, {.createdAt = created});
        item.progress = 0.5;      // not persisted
        item.fileHash = u"abc"_s; // not persisted
        const QJsonObject json = item.toJson();
        QCOMPARE(json.keys(), (QStringList{u"createdAt"_s, u"errorMessage"_s, u"folderId"_s,
                                           u"groupId"_s, u"id"_s, u"localPath"_s, u"mediaType"_s,
                                           u"retryCount"_s, u"status"_s}));
        QVERIFY(json[u"folderId"_s].isNull());
        QVERIFY(json[u"errorMessage"_s].isNull());
        QCOMPARE(json[u"status"_s].toString(), u"pending"_s);
        QCOMPARE(json[u"retryCount"_s].toInt(), 0);

        item.groupName = u"Wedding"_s;
        item.folderId = u"f1"_s;
        item.compressedPath = u"/tmp/compressed_x.jpg"_s;
        item.status = u"upload_failed"_s;
        item.errorMessage = u"No connection"_s;
        item.retryCount = 2;
        const UploadItemModel back = UploadItemModel::fromJson(item.toJson());
        QCOMPARE(back.toJson(), item.toJson());
        QCOMPARE(back.createdAt, created);
        QCOMPARE(back.progress, 0.0);
        QVERIFY(!back.fileHash);
    }

    void itemReadsDefaults()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const UploadItemModel item = UploadItemModel::fromJson(
            parse(R"({"id": "a", "localPath": "p", "groupId": "g", "createdAt": "yesterday"})"));
        QCOMPARE(item.mediaType, u"image"_s);
        QVERIFY(item.isImage());
        QCOMPARE(item.status, u"pending"_s);
        QCOMPARE(item.retryCount, 0);
        QVERIFY(item.createdAt >= before && item.createdAt <= QDateTime::currentDateTime());
        QVERIFY(!item.groupName && !item.folderId && !item.errorMessage && !item.compressedPath);
        QCOMPARE(item.mediaQuality, u"low"_s);
        const UploadItemModel empty = UploadItemModel::fromJson({});
        QCOMPARE(empty.id, QString());
        QCOMPARE(empty.localPath, QString());
    }

    void itemRefusesWrongTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("retryCount as text") << QByteArray(R"({"id": "a", "retryCount": "1"})");
        QTest::newRow("retryCount fractional") << QByteArray(R"({"id": "a", "retryCount": 1.5})");
        QTest::newRow("id as number") << QByteArray(R"({"id": 7})");
        QTest::newRow("folderId as object") << QByteArray(R"({"id": "a", "folderId": {}})");
        QTest::newRow("status as bool") << QByteArray(R"({"id": "a", "status": true})");
    }
    void itemRefusesWrongTypes()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 (void)UploadItemModel::fromJson(parse(json.constData())));
    }

    void historyDefaultsAndRoundTrip()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const UploadHistoryModel empty = UploadHistoryModel::fromJson({});
        QCOMPARE(empty.groupId(), QString());
        QCOMPARE(empty.groupName(), u"Unknown"_s);
        QCOMPARE(empty.totalCount(), 0);
        QVERIFY(empty.completedAt() >= before);
        const UploadHistoryModel full(u"g"_s, u"Party"_s, 5, 1, 2, 8,
                                      QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
        const QJsonObject json = full.toJson();
        QCOMPARE(json.size(), 7);
        const UploadHistoryModel back = UploadHistoryModel::fromJson(json);
        QCOMPARE(back.toJson(), json);
    }

    void buckets()
    {
        UploadBucket all = UploadBucket::allPhotos();
        QCOMPARE(all.id, u"__all_photos__"_s);
        QCOMPARE(all.name, u"All Photos"_s);
        QCOMPARE(all.kind, UploadBucketKind::allPhotos);
        QVERIFY(all.addPath(u"/a.jpg"_s));
        QVERIFY(all.addPath(u"/b.jpg"_s));
        QVERIFY(!all.addPath(u"/a.jpg"_s));
        QCOMPARE(all.paths, (QStringList{u"/a.jpg"_s, u"/b.jpg"_s}));
        const UploadBucket local = UploadBucket::local(u"local_0"_s, u"Trip"_s, u"/photos/trip"_s);
        QCOMPARE(local.kind, UploadBucketKind::local);
        QCOMPARE(local.sourceFolderPath, std::optional<QString>(u"/photos/trip"_s));
        QVERIFY(!local.folderId && !local.scanning && local.paths.isEmpty());
    }

    void settingsFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tier");
        QTest::addColumn<int>("cost");
        QTest::newRow("absent") << QString() << int(QualityTier::Low) << 1;
        QTest::newRow("not JSON") << u"medium"_s << int(QualityTier::Low) << 1;
        QTest::newRow("an array") << u"[\"medium\"]"_s << int(QualityTier::Low) << 1;
        QTest::newRow("unknown tier")
            << u"{\"imageTier\": \"ultra\"}"_s << int(QualityTier::Low) << 1;
        QTest::newRow("tier as number") << u"{\"imageTier\": 1}"_s << int(QualityTier::Low) << 1;
        QTest::newRow("medium") << u"{\"imageTier\": \"medium\"}"_s << int(QualityTier::Medium)
                                << 2;
        QTest::newRow("original") << u"{\"imageTier\": \"original\"}"_s
                                  << int(QualityTier::Original) << 3;
    }
    void settingsFromText()
    {
        QFETCH(QString, text);
        QFETCH(int, tier);
        QFETCH(int, cost);
        const UploadQualitySettings settings = UploadQualitySettings::fromString(text);
        QCOMPARE(int(settings.imageTier()), tier);
        QCOMPARE(settings.creditCost(), cost);
        QCOMPARE(UploadQualitySettings::fromJson(settings.toJson()), settings);
        QCOMPARE(settings.toJson().keys(), QStringList{u"imageTier"_s});
        QCOMPARE(settings.copyWith(QualityTier::Medium).imageTier(), QualityTier::Medium);
    }

    void tierTexts()
    {
        QCOMPARE(qualityTierLabel(QualityTier::Low), u"Low"_s);
        QCOMPARE(imageSubtitleFor(QualityTier::Low), u"Saves storage"_s);
        QCOMPARE(imageDescriptionFor(QualityTier::Low), u"Max 2160px"_s);
        QCOMPARE(qualityTierLabel(QualityTier::Medium), u"Medium"_s);
        QCOMPARE(imageSubtitleFor(QualityTier::Medium), u"Recommended for most users"_s);
        QCOMPARE(imageDescriptionFor(QualityTier::Medium), u"Full resolution"_s);
        QCOMPARE(imageSubtitleFor(QualityTier::Original), u"Exact camera output, largest files"_s);
        QCOMPARE(qualityTierFromName(u"original"_s), std::optional(QualityTier::Original));
        QCOMPARE(qualityTierFromName(u"Low"_s), std::nullopt);
    }

    void creditCheck_data()
    {
        QTest::addColumn<qint64>("photos");
        QTest::addColumn<qint64>("credits");
        QTest::addColumn<int>("tier");
        QTest::addColumn<qint64>("needed");
        QTest::addColumn<bool>("enough");
        QTest::addColumn<QString>("remove");
        const int low = int(QualityTier::Low);
        const int medium = int(QualityTier::Medium);
        QTest::newRow("7 at medium, 9 credits")
            << 7ll << 9ll << medium << 14ll << false << u"3 photos"_s;
        QTest::newRow("3 at low, 2 credits") << 3ll << 2ll << low << 3ll << false << u"1 photo"_s;
        QTest::newRow("5 at medium, none")
            << 5ll << 0ll << medium << 10ll << false << u"5 photos"_s;
        QTest::newRow("enough") << 4ll << 8ll << medium << 8ll << true << u"0 photos"_s;
        QTest::newRow("negative balance") << 2ll << -3ll << low << 2ll << false << u"2 photos"_s;
    }
    void creditCheck()
    {
        QFETCH(qint64, photos);
        QFETCH(qint64, credits);
        QFETCH(int, tier);
        QFETCH(qint64, needed);
        QFETCH(bool, enough);
        QFETCH(QString, remove);
        const CreditCheck check = CreditCheck::of(photos, credits, QualityTier(tier));
        QCOMPARE(check.needed, needed);
        QCOMPARE(check.enough, enough);
        QCOMPARE(check.photosToRemoveText(), remove);
    }

    void profilesAndTheirChannelArguments()
    {
        QCOMPARE(CompressionProfiles::low.targetBytes(), 1048576);
        QCOMPARE(CompressionProfiles::low.baselineQuality(), 93);
        QCOMPARE(CompressionProfiles::medium.maxLongSide(), 5120);
        QCOMPARE(CompressionProfiles::thumbnail.estimatedBpp(), 0.66);
        const QVariantMap args = CompressionProfiles::medium.toChannelArgs(u"in"_s, u"out"_s);
        QCOMPARE(args.size(), 9);
        QCOMPARE(args[u"inputPath"_s], QVariant(u"in"_s));
        QCOMPARE(args[u"outputPath"_s], QVariant(u"out"_s));
        QCOMPARE(args[u"targetBytes"_s], QVariant(qint64(2883584)));
        QCOMPARE(args[u"maxLongSide"_s], QVariant(5120));
        QCOMPARE(args[u"baselineQuality"_s], QVariant(85));
        QCOMPARE(args[u"retryQuality"_s], QVariant(77));
        QCOMPARE(args[u"estimatedBpp"_s], QVariant(1.32));
        QCOMPARE(args[u"stripExif"_s], QVariant(false));
        QCOMPARE(args[u"stripGps"_s], QVariant(true));
    }

    void compressionResultFromMap()
    {
        QVariantMap reply{{u"outputPath"_s, u"/t/c.jpg"_s},
                          {u"width"_s, 10},
                          {u"height"_s, 20},
                          {u"bytes"_s, qint64(300)},
                          {u"quality"_s, 93}};
        CompressionResult result = CompressionResult::fromMap(reply);
        QCOMPARE(result.bytes, 300);
        QVERIFY(!result.usedRetry);
        reply[u"usedRetry"_s] = true;
        QVERIFY(CompressionResult::fromMap(reply).usedRetry);
        reply[u"width"_s] = u"10"_s;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)CompressionResult::fromMap(reply));
        reply.remove(u"width"_s);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)CompressionResult::fromMap(reply));
    }

    void unsupportedFormatText()
    {
        const UnsupportedFormatException error(u"HEIC"_s, u"windows"_s, u"No decoder."_s);
        QCOMPARE(error.toString(), u"UnsupportedFormatException(HEIC on windows): No decoder."_s);
        QVERIFY(NativeImageCompressor::isHeicPath(u"C:/Photos/IMG.HEIC"_s));
        QVERIFY(NativeImageCompressor::isHeicPath(u"/p/a.heif"_s));
        QVERIFY(!NativeImageCompressor::isHeicPath(u"/p/heic.jpg"_s));
    }
};

QTEST_GUILESS_MAIN(TestUploadRecords)
#include "tst_upload_records.moc"
