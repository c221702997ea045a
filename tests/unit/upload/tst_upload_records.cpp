// Upload queue records, quality tiers and compression profiles: JSON forms, defaults and the
// credit arithmetic of the confirmation dialogs; the upload states with their stored texts, a
// queue stored by an earlier run, and the tally of a list of items.
#include "config/compression_profiles.h"
#include "models/upload_bucket_model.h"
#include "models/upload_history_model.h"
#include "models/upload_item_model.h"
#include "models/upload_quality_model.h"
#include "models/upload_status.h"
#include "models/upload_tally.h"
#include "services/native_image_compressor.h"
#include "services/network_reachability.h"
#include "services/storage_service.h"
#include "services/upload_service.h"

#include "await_blocking.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Malformed text gives a null document, and object() on anything but an object gives an empty one,
// so a typo in a literal shows up as missing keys, not as a parse error.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// LUMIVAST_TEST_DATA_DIR must expand to a string literal, since it is joined to "/" by literal
// concatenation. A file that can't be opened yields an empty array and no failure here, so the
// caller has to check that it got content.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(LUMIVAST_TEST_DATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// One item per status, oldest first, in group "g".
QList<UploadItemModel> itemsWith(const QList<UploadStatus> &statuses,
                                 const QStringList &groups = {})
{
    QList<UploadItemModel> items;
    // The clock is read once and each item is placed i seconds after it, so creation times rise
    // strictly with the index and "oldest" is well defined however fast the loop runs.
    const QDateTime created = QDateTime::currentDateTime();
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        // value(i, "g") falls back to the default group when the list is shorter than the
        // statuses, so callers that don't care about groups pass none. Ids, paths and times derive
        // from the index and are unique within one list.
        items.append(UploadItemModel(
            u"i%1"_s.arg(i), u"/p/%1.jpg"_s.arg(i), groups.value(i, u"g"_s), std::nullopt,
            u"image"_s, std::nullopt, {.createdAt = created.addSecs(i), .status = statuses.at(i)}));
    }
    return items;
}

} // namespace

// What QCOMPARE prints when a tally or a state differs.
char *toString(const UploadTally &tally)
{
    // Each arg() replaces the lowest-numbered marker left, so the calls must follow the order of
    // the numbers in the text. The group id goes last, so a percent sign inside it can't be taken
    // for a marker. QTest::toString allocates the result, and QCOMPARE frees it. The overload
    // stands outside the unnamed namespace because argument-dependent lookup from within QCOMPARE
    // would not find it there.
    return QTest::toString(
        u"total %1, pending %2, uploading %3, processing %4, completed %5, duplicates %6, "
        "failed %7, face failed %8, cancelled %9, active group '%10'"_s.arg(tally.total)
            .arg(tally.pending)
            .arg(tally.uploading)
            .arg(tally.processing)
            .arg(tally.completed)
            .arg(tally.duplicates)
            .arg(tally.failed)
            .arg(tally.faceFailed)
            .arg(tally.cancelled)
            .arg(tally.activeGroupId));
}

// Prints the text and not the enum value, so two unknown states that differ only by text can be
// told apart in a failure message.
char *toString(const UploadStatus &status)
{
    return QTest::toString(status.text());
}

// Qt Test runs each private slot as a test and feeds it the rows of the slot named with the suffix
// _data, where there is one. The slots share no fields; the one shared state is the static
// StorageService, which queueStoredByAnEarlierRunLoads sets up for itself.
class TestUploadRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemWritesItsPersistedKeys()
    {
        // The time has 8 milliseconds, so the comparison of createdAt after the round trip fails
        // if the stored form keeps whole seconds only.
        const QDateTime created(QDate(2026, 3, 4), QTime(5, 6, 7, 8));
        UploadItemModel item(u"id-1"_s, u"/photos/a.jpg"_s, u"g1"_s, std::nullopt, u"image"_s,
                             std::nullopt, {.createdAt = created});
        item.progress = 0.5;      // not persisted
        item.fileHash = u"abc"_s; // not persisted
        const QJsonObject json = item.toJson();
        // keys() returns the names sorted, hence the alphabetical list. An item without group name
        // and compressed path writes no key for them, while the unset folderId and errorMessage
        // are still written.
        QCOMPARE(json.keys(), (QStringList{u"createdAt"_s, u"errorMessage"_s, u"folderId"_s,
                                           u"groupId"_s, u"id"_s, u"localPath"_s, u"mediaType"_s,
                                           u"retryCount"_s, u"status"_s}));
        // isNull() is false for a missing key, which reads as undefined, so these two checks
        // require the keys to be present with an explicit null.
        QVERIFY(json[u"folderId"_s].isNull());
        QVERIFY(json[u"errorMessage"_s].isNull());
        QCOMPARE(json[u"status"_s].toString(), u"pending"_s);
        QCOMPARE(json[u"retryCount"_s].toInt(), 0);

        // Fills the optional fields that were empty in the first JSON, so the round trip below
        // covers them as well.
        item.groupName = u"Wedding"_s;
        item.folderId = u"f1"_s;
        item.compressedPath = u"/tmp/compressed_x.jpg"_s;
        item.status = UploadStatus::UploadFailed;
        item.errorMessage = u"No connection"_s;
        item.retryCount = 2;
        const UploadItemModel back = UploadItemModel::fromJson(item.toJson());
        // Comparing the JSON forms covers the persisted fields in one step but can't show the two
        // that never reach the JSON. Those are checked on their own: item still has progress 0.5
        // and a hash, and back must have neither.
        QCOMPARE(back.toJson(), item.toJson());
        QCOMPARE(back.createdAt, created);
        QCOMPARE(back.progress, 0.0);
        QVERIFY(!back.fileHash);
    }

    void itemReadsDefaults()
    {
        const QDateTime before = QDateTime::currentDateTime();
        // "yesterday" is text but no date. The reader must then take the current time and not
        // throw, which is verified by bracketing createdAt between one clock reading before the
        // call and one after it.
        const UploadItemModel item = UploadItemModel::fromJson(
            parse(R"({"id": "a", "localPath": "p", "groupId": "g", "createdAt": "yesterday"})"));
        QCOMPARE(item.mediaType, u"image"_s);
        QVERIFY(item.isImage());
        QCOMPARE(item.status, UploadStatus::Pending);
        QCOMPARE(item.retryCount, 0);
        QVERIFY(item.createdAt >= before && item.createdAt <= QDateTime::currentDateTime());
        QVERIFY(!item.groupName && !item.folderId && !item.errorMessage && !item.compressedPath);
        QCOMPARE(item.mediaQuality, u"low"_s);
        // Even the identifying fields may be missing: they become empty strings. An absent key is
        // tolerated, whereas a present key of the wrong type is refused, as the next test shows.
        const UploadItemModel empty = UploadItemModel::fromJson({});
        QCOMPARE(empty.id, QString());
        QCOMPARE(empty.localPath, QString());
    }

    // Each row has a key that is present with the wrong JSON type. The value 1.5 is a number but
    // not a whole one, so it must be refused and not truncated to 1. A status that is text but
    // unknown is a different case: it is kept as it is, while a bool is an error.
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
        // The cast to void discards the result, which is never produced when the call throws as
        // expected. parse() must succeed for these rows, since an empty object would be accepted.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 (void)UploadItemModel::fromJson(parse(json.constData())));
    }

    // Every state against its stored text and the questions the engine and the views ask.
    void statusTable_data()
    {
        // The enum value travels as an int, and the six answers travel as one list, which
        // statusTable() reads by position. The order in the rows must therefore match the order of
        // the at() calls there.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        // uploading, in flight, terminal, in the group, outcome, stored
        QTest::addColumn<QList<bool>>("answers");
        using S = UploadStatus;
        using A = QList<bool>;
        QTest::newRow("pending") << u"pending"_s << int(S::Pending)
                                 << A{false, false, false, false, false, true};
        QTest::newRow("compressing")
            << u"compressing"_s << int(S::Compressing) << A{true, true, false, false, false, true};
        QTest::newRow("thumbnail") << u"uploading_thumb"_s << int(S::UploadingThumb)
                                   << A{true, true, false, false, false, true};
        QTest::newRow("original") << u"uploading_original"_s << int(S::UploadingOriginal)
                                  << A{true, true, false, false, false, true};
        QTest::newRow("saving") << u"saving_db"_s << int(S::SavingDb)
                                << A{true, true, false, false, false, true};
        // This state separates the first two answers: the item is still in flight although its
        // upload is over. Code that asks isUploading() to learn whether work is pending would miss
        // it.
        QTest::newRow("processing")
            << u"processing"_s << int(S::Processing) << A{false, true, false, false, false, true};
        QTest::newRow("completed")
            << u"completed"_s << int(S::Completed) << A{false, false, true, true, true, false};
        QTest::newRow("duplicate")
            << u"duplicate"_s << int(S::Duplicate) << A{false, false, true, true, true, false};
        // A failed upload has ended and has an outcome, yet it is stored and does not count as in
        // the group. That is how it can still be listed with its error after a restart.
        QTest::newRow("failed") << u"upload_failed"_s << int(S::UploadFailed)
                                << A{false, false, true, false, true, true};
        // A face failure is neither in flight nor terminal, so a list that holds one is not
        // finished, as tallyQuestions checks.
        QTest::newRow("face failed")
            << u"face_failed"_s << int(S::FaceFailed) << A{false, false, false, false, false, true};
        // Cancelling ends an item without an outcome, and such an item is not one to store.
        QTest::newRow("cancelled")
            << u"cancelled"_s << int(S::Cancelled) << A{false, false, true, false, false, false};
        // A newer build's state: kept as it was, waiting for nothing, never counted as ended.
        QTest::newRow("unknown") << u"paused"_s << int(S::Unknown)
                                 << A{false, false, false, false, false, true};
        // Matching is exact. "Completed" is not the known "completed", so it is kept as an unknown
        // state that still counts as stored, and so does the empty text.
        QTest::newRow("case matters")
            << u"Completed"_s << int(S::Unknown) << A{false, false, false, false, false, true};
        QTest::newRow("empty") << QString() << int(S::Unknown)
                               << A{false, false, false, false, false, true};
    }
    void statusTable()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(QList<bool>, answers);
        const UploadStatus status = UploadStatus::fromText(text);
        QCOMPARE(int(status.value()), value);
        // The text must come back exactly as read, also for unknown states, or saving the queue
        // would destroy a status that another build understands.
        QCOMPARE(status.text(), text);
        QCOMPARE(status.isUploading(), answers.at(0));
        QCOMPARE(status.isInFlight(), answers.at(1));
        QCOMPARE(status.isTerminal(), answers.at(2));
        QCOMPARE(status.isInGroup(), answers.at(3));
        QCOMPARE(status.hasOutcome(), answers.at(4));
        QCOMPARE(status.isStored(), answers.at(5));
        // A known state is fully given by its enum value, so building it from the value must equal
        // building it from the text. For Unknown the value alone carries no text, so the check
        // doesn't apply.
        if (status.value() != UploadStatus::Unknown) {
            QCOMPARE(UploadStatus(status.value()).text(), text);
            QCOMPARE(status, UploadStatus(status.value()));
        }
        // The text goes through an item's JSON unchanged.
        UploadItemModel item(u"a"_s, u"/p.jpg"_s, u"g"_s, std::nullopt, u"image"_s, std::nullopt,
                             {.status = status});
        QCOMPARE(item.toJson().value(u"status"_s).toString(), text);
        QCOMPARE(UploadItemModel::fromJson(item.toJson()).status, status);
    }

    // All unknown states share the value Unknown, so equality has to take the text into account as
    // well. Comparing value() alone would treat "paused" and "held" as the same state.
    void unknownStatesDifferByText()
    {
        QCOMPARE(UploadStatus::fromText(u"paused"_s), UploadStatus::fromText(u"paused"_s));
        QVERIFY(UploadStatus::fromText(u"paused"_s) != UploadStatus::fromText(u"held"_s));
        QVERIFY(UploadStatus::fromText(u"paused"_s) != UploadStatus::Pending);
        QCOMPARE(UploadStatus::fromText(u"paused"_s).value(), UploadStatus::Unknown);
    }

    // A queue as earlier runs stored it loads item for item and is written back as it was read.
    void queueStoredByAnEarlierRunLoads()
    {
        const QByteArray stored = fixture(u"upload_queue_stored.json"_s);
        const QJsonArray array = QJsonDocument::fromJson(stored).array();
        // Guards the loop below: a missing or broken fixture gives an empty array, over which the
        // loop would pass without comparing anything.
        QCOMPARE(array.size(), 6);
        for (const QJsonValue &value : array) {
            const QJsonObject json = value.toObject();
            // Equality of the whole objects means that reading and writing adds no key, drops none
            // and changes no value.
            QCOMPARE(UploadItemModel::fromJson(json).toJson(), json);
        }

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The storage must be pointed at the temporary directory before anything is written. The
        // raw fixture text then goes under the queue's key directly, so the engine meets exactly
        // what was stored and not a copy made by today's writer. The write is awaited before the
        // engine loads.
        StorageService::init(dir.path());
        testing::awaitBlocking(
            StorageService::setString(StorageService::kUploadQueue, QString::fromUtf8(stored)));
        UploadService engine(nullptr);
        QVERIFY(engine.loadFromStorage());
        QStringList loaded;
        // Id and status are joined into one string per item, so a single comparison covers the
        // number of items, their order and their states.
        for (const auto &item : engine.getAllItems())
            loaded << item.id + u'=' + item.status.text();
        // Items stored while in flight come back waiting; the rest as they were.
        QCOMPARE(loaded, (QStringList{u"q-pending=pending"_s, u"q-failed=upload_failed"_s,
                                      u"q-sending=pending"_s, u"q-processing=pending"_s,
                                      u"q-face=face_failed"_s, u"q-newer=paused"_s}));
        // Index 1 is q-failed, which the comparison above has just established. Its error text,
        // retry count and folder must survive along with its status, because only states that were
        // in flight are reset.
        const UploadItemModel failed = engine.getAllItems().at(1);
        QCOMPARE(failed.status, UploadStatus::UploadFailed);
        QCOMPARE(failed.errorMessage, std::optional(u"No internet connection"_s));
        QCOMPARE(failed.retryCount, 2);
        QCOMPARE(failed.folderId, std::optional(u"f1"_s));
        // Loading must not start any work by itself, although four of the six items are now
        // pending or were interrupted.
        QVERIFY(!engine.isUploading());
        // Nothing of it has ended, so nothing was recorded in the history.
        QCOMPARE(UploadHistory::records().size(), 0);
    }

    void tally_data()
    {
        QTest::addColumn<QList<UploadStatus>>("statuses");
        QTest::addColumn<UploadTally>("expected");
        using S = UploadStatus;
        QTest::newRow("nothing") << QList<S>{} << UploadTally{};
        // The uploading count of 4 is made up of Compressing, UploadingThumb, UploadingOriginal
        // and SavingDb. The named counters add up to 11 while the total is 12: the "paused" item
        // is counted in the total and nowhere else. The group is "g" because the oldest item,
        // Pending, has not ended.
        QTest::newRow("every state once")
            << QList<S>{S::Pending,           S::Compressing, S::UploadingThumb,
                        S::UploadingOriginal, S::SavingDb,    S::Processing,
                        S::Completed,         S::Duplicate,   S::UploadFailed,
                        S::FaceFailed,        S::Cancelled,   UploadStatus::fromText(u"paused"_s)}
            << UploadTally{.total = 12,
                           .pending = 1,
                           .uploading = 4,
                           .processing = 1,
                           .completed = 1,
                           .duplicates = 1,
                           .failed = 1,
                           .faceFailed = 1,
                           .cancelled = 1,
                           .activeGroupId = u"g"_s};
        // Each item here has ended, 2 + 1 + 1 = 4, so no group is active and the id is empty.
        QTest::newRow("ended, some skipped or cancelled")
            << QList<S>{S::Completed, S::Duplicate, S::Cancelled, S::Completed}
            << UploadTally{.total = 4,
                           .completed = 2,
                           .duplicates = 1,
                           .cancelled = 1,
                           .activeGroupId = QString()};
        QTest::newRow("ended with a failure")
            << QList<S>{S::Completed, S::UploadFailed}
            << UploadTally{.total = 2, .completed = 1, .failed = 1, .activeGroupId = QString()};
    }
    void tally()
    {
        QFETCH(QList<UploadStatus>, statuses);
        QFETCH(UploadTally, expected);
        QCOMPARE(UploadTally::of(itemsWith(statuses)), expected);
    }

    void tallyQuestions()
    {
        using S = UploadStatus;
        // An empty list is not finished, and its progress is 0, so the division by a total of zero
        // must be avoided. Callers can read finished() as "there was something and it has ended".
        const UploadTally none = UploadTally::of({});
        QVERIFY(!none.finished());
        QCOMPARE(none.progress(), 0.0);

        // 10 items: 4 completed, 1 duplicate, 5 on their way.
        QList<S> statuses(4, S::Completed);
        statuses << S::Duplicate << S::Pending << S::Pending << S::Compressing << S::SavingDb
                 << S::Processing;
        const UploadTally mid = UploadTally::of(itemsWith(statuses));
        // Duplicates count as done: 4 + 1 = 5 of 10, which gives the progress of 0.5. Of the other
        // five, two are Pending, so 3 are in flight: Compressing, SavingDb and Processing.
        QCOMPARE(mid.done(), 5);
        QCOMPARE(mid.remaining(), 5);
        QCOMPARE(mid.inFlight(), 3);
        QCOMPARE(mid.progress(), 0.5);
        QVERIFY(!mid.finished());

        // Ended means completed, duplicate, failed or cancelled; a processing failure is not
        // among them.
        QVERIFY(
            UploadTally::of(itemsWith({S::Completed, S::UploadFailed, S::Cancelled})).finished());
        // The face failure is included in failures(), yet it keeps the list from being finished,
        // so failures() > 0 says nothing about whether the batch has ended.
        const UploadTally face = UploadTally::of(itemsWith({S::Completed, S::FaceFailed}));
        QVERIFY(!face.finished());
        QCOMPARE(face.failures(), 1);

        // The dashboard's card: the group of the oldest item that has not ended.
        const UploadTally groups =
            UploadTally::of(itemsWith({S::Completed, S::Cancelled, S::Pending, S::Compressing},
                                      {u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
        // Groups "a" and "b" are skipped because their items are completed and cancelled. "c" wins
        // over "d" because its item is one second older.
        QCOMPARE(groups.activeGroupId, u"c"_s);
        QCOMPARE(UploadTally::of(itemsWith({S::Completed, S::UploadFailed})).activeGroupId,
                 QString());
    }

    void historyDefaultsAndRoundTrip()
    {
        const QDateTime before = QDateTime::currentDateTime();
        // Unlike the item's reader, this one supplies a visible name, "Unknown", when none is
        // stored. A missing completion time becomes the current time.
        const UploadHistoryModel empty = UploadHistoryModel::fromJson({});
        QCOMPARE(empty.groupId(), QString());
        QCOMPARE(empty.groupName(), u"Unknown"_s);
        QCOMPARE(empty.totalCount(), 0);
        QVERIFY(empty.completedAt() >= before);
        // The figures agree with each other, 5 + 1 + 2 = 8, and the JSON has seven keys for the
        // seven arguments. The round trip is compared through JSON.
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
        // addPath() returns whether the path was new. A repeated path is refused and leaves the
        // list as it was, in insertion order, so a caller can count real additions by the result.
        QVERIFY(all.addPath(u"/a.jpg"_s));
        QVERIFY(all.addPath(u"/b.jpg"_s));
        QVERIFY(!all.addPath(u"/a.jpg"_s));
        QCOMPARE(all.paths, (QStringList{u"/a.jpg"_s, u"/b.jpg"_s}));
        const UploadBucket local = UploadBucket::local(u"local_0"_s, u"Trip"_s, u"/photos/trip"_s);
        QCOMPARE(local.kind, UploadBucketKind::local);
        QCOMPARE(local.sourceFolderPath, std::optional<QString>(u"/photos/trip"_s));
        QVERIFY(!local.folderId && !local.scanning && local.paths.isEmpty());
    }

    // The setting is read leniently: empty text, text that isn't JSON, JSON that isn't an object,
    // an unknown name and a value of the wrong type all give Low at 1 credit, where the item's
    // reader would throw on a wrong type. The bare word "medium" is not valid JSON and so doesn't
    // select Medium.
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
        // Whatever the input was, the settings write a clean object with the one key imageTier, so
        // damaged text is replaced by a valid form once it is saved.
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
        // The lookup takes the lower-case stored names and not the labels, so "Low" finds nothing.
        // It reports that as nullopt and leaves the choice of a default to the caller.
        QCOMPARE(qualityTierFromName(u"Low"_s), std::nullopt);
    }

    void creditCheck_data()
    {
        // The literals need the ll suffix because a row value must have exactly the type of its
        // column, and a plain int would not match qint64.
        QTest::addColumn<qint64>("photos");
        QTest::addColumn<qint64>("credits");
        QTest::addColumn<int>("tier");
        QTest::addColumn<qint64>("needed");
        QTest::addColumn<bool>("enough");
        QTest::addColumn<QString>("remove");
        const int low = int(QualityTier::Low);
        const int medium = int(QualityTier::Medium);
        // 7 photos at 2 credits need 14. The 9 credits pay for 4 whole photos, 8 credits with 1
        // left over, so 7 - 4 = 3 must go.
        QTest::newRow("7 at medium, 9 credits")
            << 7ll << 9ll << medium << 14ll << false << u"3 photos"_s;
        QTest::newRow("3 at low, 2 credits") << 3ll << 2ll << low << 3ll << false << u"1 photo"_s;
        QTest::newRow("5 at medium, none")
            << 5ll << 0ll << medium << 10ll << false << u"5 photos"_s;
        // A balance equal to the need, 4 × 2 = 8, is enough.
        QTest::newRow("enough") << 4ll << 8ll << medium << 8ll << true << u"0 photos"_s;
        // A negative balance pays for no photo, just as zero does. At most the selected 2 are to
        // be removed, not 2 + 3 = 5.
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
        // The nine entries are the two paths and the seven profile values compared below, so an
        // argument added to the map fails here first.
        QCOMPARE(args.size(), 9);
        QCOMPARE(args[u"inputPath"_s], QVariant(u"in"_s));
        QCOMPARE(args[u"outputPath"_s], QVariant(u"out"_s));
        // 2883584 bytes are 2.75 × 1048576. In this profile the GPS data is stripped although the
        // rest of the EXIF data is kept, so the two flags must stay independent.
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
        // The reply has no usedRetry key yet. That one is optional and reads as false.
        CompressionResult result = CompressionResult::fromMap(reply);
        QCOMPARE(result.bytes, 300);
        QVERIFY(!result.usedRetry);
        reply[u"usedRetry"_s] = true;
        QVERIFY(CompressionResult::fromMap(reply).usedRetry);
        // QVariant would convert "10" to 10 on request, so the reader has to check the type itself
        // to refuse it. Removing the key then covers the other case: width is required, and no
        // default takes its place.
        reply[u"width"_s] = u"10"_s;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)CompressionResult::fromMap(reply));
        reply.remove(u"width"_s);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)CompressionResult::fromMap(reply));
    }

    void unsupportedFormatText()
    {
        const UnsupportedFormatException error(u"HEIC"_s, u"windows"_s, u"No decoder."_s);
        QCOMPARE(error.toString(), u"UnsupportedFormatException(HEIC on windows): No decoder."_s);
        // The decision rests on the extension, in either case and for both spellings, heic and
        // heif. A file merely named "heic" with another extension doesn't match. The path is not
        // opened, so it need not exist.
        QVERIFY(NativeImageCompressor::isHeicPath(u"C:/Photos/IMG.HEIC"_s));
        QVERIFY(NativeImageCompressor::isHeicPath(u"/p/a.heif"_s));
        QVERIFY(!NativeImageCompressor::isHeicPath(u"/p/heic.jpg"_s));
    }
};

// Runs with a QCoreApplication, which gives the awaited storage write an event loop without
// needing a display. The moc include after it is required because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TestUploadRecords)
#include "tst_upload_records.moc"
