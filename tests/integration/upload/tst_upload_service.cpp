// The upload engine against the local service, with faults injected at the service: how many
// run at once, what is retried and how long it waits, what fails at once, cancelling, the same
// file twice, a restart, and a lost network.
#include "upload_support.h"

#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "services/upload_preparation.h"
#include "services/upload_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace upload_test;

namespace {

// Filled by capture() and emptied by init() before each test, so counts taken from it cover one
// test.
QStringList g_lines;

// Sorts messages by category prefix: lumivast.upload and categories starting with it are stored
// for the tests to read, while messages of other categories go to stderr unless they are debug
// output. In the enum QtInfoMsg comes after QtWarningMsg, so info messages are printed too.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QByteArray(context.category).startsWith("lumivast.upload"))
        g_lines.append(message);
    else if (type >= QtWarningMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

// Keeps the order of logging, so first() of the result is the earliest matching line and
// retries[n] is the n-th retry.
QStringList linesStarting(const QString &prefix)
{
    QStringList found;
    for (const auto &line : std::as_const(g_lines)) {
        if (line.startsWith(prefix))
            found.append(line);
    }
    return found;
}

// The /s3/ prefix covers the thumbnail's PUT as well as the original's, so a count of 1 hits
// whichever PUT comes first. With the default of -1 the fault keeps answering until clearFaults().
QJsonObject putFault(int status, int count = -1)
{
    return {{u"method"_s, u"PUT"_s},
            {u"path_prefix"_s, u"/s3/"_s},
            {u"status"_s, status},
            {u"body"_s, QJsonObject{{u"message"_s, u"injected"_s}}},
            {u"count"_s, count}};
}

// Each status, with the reason of a failure, so a failed comparison says why.
QStringList statuses(const UploadService &engine)
{
    QStringList result;
    for (const auto &item : engine.getAllItems()) {
        // The reason is added only to a failed item. An item in another status yields the bare
        // text even if it carries a message, so comparisons with "completed" or counts of
        // "pending" stay exact.
        result.append(item.errorMessage && item.status == UploadStatus::UploadFailed
                          ? item.status.text() + u": "_s + *item.errorMessage
                          : item.status.text());
    }
    return result;
}

bool allIn(const UploadService &engine, const QList<UploadStatus> &wanted)
{
    const auto items = engine.getAllItems();
    // all_of is true for an empty range. Without the isEmpty() check, a QTRY wait could end before
    // the engine lists its first item.
    return !items.isEmpty() && std::all_of(items.begin(), items.end(), [&](const auto &item) {
        return wanted.contains(item.status);
    });
}

// The statuses at which the tests stop waiting. A failure is among them so that a broken upload
// ends the wait at once and the next comparison shows its reason, instead of running into the
// timeout. Pending is not, so a wait spans an item's automatic retries.
const QList<UploadStatus> kEnded{UploadStatus::Completed, UploadStatus::Duplicate,
                                 UploadStatus::UploadFailed, UploadStatus::Cancelled};

} // namespace

// Sign-in, store and group are set up once, while service data, stored queue and captured lines
// start fresh for each test. A test injects its fault first, then builds an engine with
// makeEngine(), starts uploads and lets the QTRY macros turn the event loop until the items reach
// the expected state. The outcome is then checked in up to four places: the engine's list, the
// stored queue, the log lines and the service.
class TestUploadService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Looked up once in initTestCase(), yet used after every later reset, so the group's id has to
    // stay the same across devserver::reset().
    QString m_group;
    QStringList m_photos;
    // Not owned: it points into the current engine's reachability object and dangles once that
    // engine is destroyed. Use it only after makeEngine() and before m_engine is reset or
    // replaced.
    FakeReachability *m_network = nullptr;
    std::unique_ptr<UploadService> m_engine;

    // The assignment destroys the previous engine, after the new one has been built. References
    // returned by an earlier call are invalid from then on, and the earlier engine should have no
    // active runs left.
    UploadService &makeEngine()
    {
        auto network = std::make_unique<FakeReachability>();
        // The pointer has to be taken before the move, because network is null afterwards.
        m_network = network.get();
        m_engine = std::make_unique<UploadService>(std::move(network));
        return *m_engine;
    }

    QStringList photos(int count)
    {
        // Counts calls over the whole test run, so each batch gets its own tag, b0, then b1 and so
        // on, and does not share one with an earlier batch in the same folder.
        static int batch = 0;
        return makePhotos(m_dir.filePath(u"photos"_s), count, u"b%1"_s.arg(batch++));
    }

    // The engine is destroyed only when nothing of it runs any more.
    void settle()
    {
        // Tests may end right after cancelAll() without waiting for the runs to unwind; this wait
        // covers them. It must turn the event loop, since the runs finish there.
        if (m_engine)
            QTRY_VERIFY_WITH_TIMEOUT(m_engine->activeCount() == 0, 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Replaces the handler for the whole process, so from here on upload messages no longer
        // reach the console by themselves; cleanup() prints them when a test fails.
        qInstallMessageHandler(capture);
        // The wildcard also takes in subcategories. Several tests count exact numbers of log
        // lines, which would come out too low if one of these categories had its debug output
        // switched off.
        QLoggingCategory::setFilterRules(u"lumivast.upload*.debug=true"_s);
        QVERIFY(m_dir.isValid());
        // Has to come before init(), which writes the stored queue. The store lies in the
        // temporary directory, so nothing is left behind after the run.
        StorageService::init(m_dir.filePath(u"store"_s));
        QVERIFY(devserver::reset());
        signInGateway();
        m_group = groupId();
        QVERIFY(!m_group.isEmpty());
    }

    void init()
    {
        // The session from initTestCase() is not renewed here, so it has to outlast a reset. A
        // test that signs out must sign in again itself.
        QVERIFY(devserver::reset());
        g_lines.clear();
        // An earlier test may leave failed or pending items on disk. Without this,
        // loadFromStorage() would hand them to the next engine.
        wait(StorageService::saveUploadQueue({}));
    }

    void cleanup()
    {
        // Printed before settle(), so that the lines logged while the remaining runs wind down do
        // not follow the ones that explain the failure.
        if (QTest::currentTestFailed()) {
            for (const auto &line : std::as_const(g_lines))
                fprintf(stderr, "%s\n", qPrintable(line));
        }
        settle();
        m_engine.reset();
        // Faults with a count of -1 are not used up by requests, so they have to be lifted
        // explicitly.
        QVERIFY(devserver::clearFaults());
    }

    void tenFilesRunThreeAtATimeStartedApart()
    {
        // Slow object storage keeps the first three busy while the rest wait.
        QVERIFY(devserver::fault({{u"method"_s, u"PUT"_s},
                                  {u"path_prefix"_s, u"/s3/"_s},
                                  {u"delay_ms"_s, 400},
                                  {u"count"_s, -1}}));
        auto &engine = makeEngine();
        const QStringList paths = photos(10);
        const int creditsBefore = creditsRemaining();
        // Holds the time at which each item was first seen in a status other than Pending. The
        // contains() check keeps later status changes of the same item from overwriting it.
        QHash<QString, qint64> startedAt;
        // -1 means that no item has completed yet; only the first completion is recorded.
        qint64 firstEnd = -1;
        int mostActive = 0;
        QElapsedTimer clock;
        clock.start();
        connect(&engine, &UploadService::statusStream, this, [&] {
            mostActive = std::max(mostActive, engine.activeCount());
            for (const auto &item : engine.getAllItems()) {
                if (item.status != UploadStatus::Pending && !startedAt.contains(item.id))
                    startedAt.insert(item.id, clock.elapsed());
                if (item.status == UploadStatus::Completed && firstEnd < 0)
                    firstEnd = clock.elapsed();
            }
        });
        wait(engine.startUploads(m_group, paths));
        QCOMPARE(StorageService::getUploadQueue().size(), 10); // on disk before any start
        QTRY_VERIFY_WITH_TIMEOUT(allIn(engine, kEnded), 90000);
        QCOMPARE(statuses(engine), QStringList(10, u"completed"_s));

        QList<qint64> starts = startedAt.values();
        // QHash returns its values in no particular order, and the gaps below only make sense
        // between neighbours in time.
        std::sort(starts.begin(), starts.end());
        QCOMPARE(starts.size(), 10);
        // Equality checks both directions: the limit is never seen exceeded, and it is really
        // reached, so uploads that ran one by one would fail here.
        QCOMPARE(mostActive, UploadService::kMaxActive);
        // Looks at neighbouring starts only: 0, 200 and 400 ms pass, while 0 and 150 ms fail with
        // "start 1".
        for (int i = 1; i < starts.size(); ++i)
            QVERIFY2(starts[i] - starts[i - 1] >= 190, qPrintable(u"start %1"_s.arg(i)));
        // The fourth waits for a free slot: it starts only once one of the first three ended.
        QVERIFY(starts[2] < firstEnd);
        QVERIFY2(starts[3] >= firstEnd, qPrintable(u"%1 < %2"_s.arg(starts[3]).arg(firstEnd)));

        QStringList hashes;
        for (const auto &path : paths)
            hashes.append(md5Of(path));
        // A value of 1 for each hash shows that the photo arrived and was registered once, not
        // twice.
        const auto held = photosByHash(m_group, hashes);
        for (const auto &hash : hashes)
            QCOMPARE(held.value(hash), 1);
        QCOMPARE(creditsRemaining(), creditsBefore - 10);
        QVERIFY(StorageService::getUploadQueue().isEmpty());
        QVERIFY(!engine.isUploading());
        QVERIFY(engine.allDone());
        // Every step of a run is timed in the diagnostic lines.
        for (const auto &step :
             {u"MD5 hash computed"_s, u"Presign + compress (parallel)"_s, u"Thumbnail generated"_s,
              u"Thumb + original uploaded (sequential)"_s, u"photo-create saved to DB, DONE"_s}) {
            // The step names contain "+" and parentheses, which are regex operators, hence
            // escape(). Ten matches for ten photos mean that each step was logged once per photo.
            QCOMPARE(g_lines
                         .filter(QRegularExpression(u"^\\[UploadTimer\\] \\d+ ms, "_s +
                                                    QRegularExpression::escape(step)))
                         .size(),
                     10);
        }
    }

    void aPut503IsRetriedWithGrowingWindowsThenFails()
    {
        // The fault stays for every attempt, so the item uses up all its automatic retries and
        // only then fails.
        QVERIFY(devserver::fault(putFault(503)));
        auto &engine = makeEngine();
        wait(engine.startUploads(m_group, photos(1)));
        QTRY_VERIFY_WITH_TIMEOUT(allIn(engine, kEnded), 60000);
        const auto item = engine.getAllItems().first();
        QCOMPARE(item.status, UploadStatus::UploadFailed);
        QCOMPARE(item.errorMessage.value_or(QString()),
                 u"Server is temporarily unavailable. Please try again later."_s);
        QCOMPARE(item.autoRetryCount, UploadService::kMaxAutoRetries);

        const QStringList retries = linesStarting(u"⟳ Queued retry "_s);
        QCOMPARE(retries.size(), 5);
        static const QRegularExpression line(u"^⟳ Queued retry (\\d)/5 in (\\d+)ms \\| "_s);
        for (int n = 0; n < 5; ++n) {
            const auto match = line.match(retries[n]);
            QVERIFY2(match.hasMatch(), qPrintable(retries[n]));
            QCOMPARE(match.captured(1).toInt(), n + 1);
            // Checks the upper limit of the wait, which doubles: below 500 ms for the first retry,
            // 1000 for the second, and up to 500 << 4 = 8000 for the fifth. A shorter wait passes
            // too, so a delay picked at random within the window is fine. Together the five stay
            // below 15.5 s, well inside the timeout above.
            QVERIFY(match.captured(2).toInt() < (500 << n));
        }
        // A failed item stays stored, with its reason, for a later retry.
        const auto stored = StorageService::getUploadQueue();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(u"status"_s).toString(), u"upload_failed"_s);
        QCOMPARE(stored.first().value(u"errorMessage"_s).toString(), *item.errorMessage);
        // The hash is known although the upload failed, and the service must hold no photo under
        // it.
        QVERIFY(photosByHash(m_group, {*item.fileHash}).isEmpty());

        // A manual retry runs it again (the service is fine now) and ends it.
        QVERIFY(devserver::clearFaults());
        engine.retryItem(item.id);
        QTRY_VERIFY_WITH_TIMEOUT(allIn(engine, kEnded), 30000);
        QVERIFY2(allIn(engine, {UploadStatus::Completed}),
                 qPrintable(engine.getAllItems().first().errorMessage.value_or(u"-"_s)));
        // Manual and automatic retries are counted apart. The manual one raises retryCount, and
        // autoRetryCount is back at 0 from the 5 it had reached.
        QCOMPARE(engine.getAllItems().first().retryCount, 1);
        QCOMPARE(engine.getAllItems().first().autoRetryCount, 0);
        QVERIFY(StorageService::getUploadQueue().isEmpty());
    }

    void aRetryAfterIsWaitedOut()
    {
        // A count of 1 lets the second attempt through, so the item completes after a single wait.
        auto fault = putFault(503, 1);
        fault.insert(u"headers"_s, QJsonObject{{u"Retry-After"_s, u"2"_s}});
        QVERIFY(devserver::fault(fault));
        auto &engine = makeEngine();
        QElapsedTimer clock;
        clock.start();
        wait(engine.startUploads(m_group, photos(1)));
        QTRY_VERIFY_WITH_TIMEOUT(allIn(engine, kEnded), 30000);
        QCOMPARE(statuses(engine), QStringList{u"completed"_s});
        // The first retry's own window is under 500 ms, so an elapsed time of 2 s or more can't
        // come from it and shows that the header was honoured.
        QVERIFY(clock.elapsed() >= 2000);
        const QStringList retries = linesStarting(u"⟳ Queued retry 1/5 in "_s);
        QCOMPARE(retries.size(), 1);
        static const QRegularExpression delay(u" in (\\d+)ms "_s);
        QVERIFY(delay.match(retries.first()).captured(1).toInt() >= 2000);
    }

    void refusalsFailAtOnceWithTheirMessage_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("message");
        // Only one PUT is refused. If the engine tried again, the upload would go through, so the
        // failed status itself shows that there was no retry.
        QTest::newRow("PUT 403") << putFault(403, 1)
                                 << u"You don't have permission for this action."_s;
        QTest::newRow("presign 402")
            << QJsonObject{{u"path_prefix"_s, u"/functions/v1/photo-presign"_s},
                           {u"status"_s, 402},
                           {u"body"_s, QJsonObject{{u"message"_s, u"Insufficient credits"_s}}},
                           {u"count"_s, -1}}
            << u""_s;
    }

    void refusalsFailAtOnceWithTheirMessage()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, message);
        QVERIFY(devserver::fault(fault));
        auto &engine = makeEngine();
        wait(engine.startUploads(m_group, photos(1)));
        QTRY_VERIFY_WITH_TIMEOUT(allIn(engine, kEnded), 30000);
        const auto item = engine.getAllItems().first();
        QCOMPARE(item.status, UploadStatus::UploadFailed);
        QVERIFY(!item.errorMessage.value_or(QString()).isEmpty());
        if (!message.isEmpty())
            QCOMPARE(*item.errorMessage, message);
        // Neither the counter nor the log may show a retry, and the pipeline reports its failure
        // exactly once.
        QCOMPARE(item.autoRetryCount, 0);
        QVERIFY(linesStarting(u"⟳ Queued retry "_s).isEmpty());
        QVERIFY(linesStarting(u"❌ Upload pipeline FAILED for "_s).size() == 1);
    }

    void aRateLimitedPresignIsRetriedAfterItsWait()
    {
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/functions/v1/photo-presign"_s},
                                  {u"status"_s, 429},
                                  {u"headers"_s, QJsonObject{{u"Retry-After"_s, u"3"_s}}},
                                  {u"body"_s, QJsonObject{{u"message"_s, u"Too Many Requests"_s}}},
                                  {u"count"_s, 1}}));
        auto &engine = makeEngine();
        QElapsedTimer clock;
        clock.start();
        wait(engine.startUploads(m_group, photos(1)));
        QTRY_VERIFY_WITH_TIMEOUT(allIn(engine, kEnded), 30000);
        QCOMPARE(statuses(engine), QStringList{u"completed"_s});
        // This wait happens inside the running upload and is not a queued retry, so it uses up
        // none of the item's automatic attempts.
        QCOMPARE(engine.getAllItems().first().autoRetryCount, 0);
        const QStringList waits = linesStarting(u"[Upload] Transient error (FunctionException("_s);
        QCOMPARE(waits.size(), 1);
        // The service asked for 3 s, more than the first step of 2 s.
        QVERIFY2(waits.first().endsWith(u"retrying in 3s (attempt 1/7)"_s),
                 qPrintable(waits.first()));
        QVERIFY(clock.elapsed() >= 3000);
    }

    void longWaitsAreCappedAndACancelEndsThem()
    {
        // The service asks for an hour. The presign's rate-limit wait stops at 60 s, and
        // "Cancel All" ends it at once, freeing the slot.
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/functions/v1/photo-presign"_s},
                                  {u"status"_s, 429},
                                  {u"headers"_s, QJsonObject{{u"Retry-After"_s, u"3600"_s}}},
                                  {u"body"_s, QJsonObject{{u"message"_s, u"Too Many Requests"_s}}},
                                  {u"count"_s, -1}}));
        auto &engine = makeEngine();
        wait(engine.startUploads(m_group, photos(1)));
        const QString waitLine = u"[Upload] Transient error (FunctionException("_s;
        QTRY_VERIFY_WITH_TIMEOUT(!linesStarting(waitLine).isEmpty(), 20000);
        const QString first = linesStarting(waitLine).first();
        QVERIFY2(first.endsWith(u"retrying in 60s (attempt 1/7)"_s), qPrintable(first));
        // The run keeps its slot while it waits for the service, which is why a cancel has to be
        // able to break into the wait.
        QCOMPARE(engine.activeCount(), 1);
        QElapsedTimer clock;
        clock.start();
        engine.cancelAll();
        // Three seconds is far below the 60 s wait, so reaching 0 in time means the wait was cut
        // short, not that it ran out.
        QTRY_COMPARE_WITH_TIMEOUT(engine.activeCount(), 0, 3000);
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(statuses(engine), QStringList{u"cancelled"_s});
        // The presign fault has no end of its own. Left in place, it would stop the second run
        // before its PUT, and the backoff checked next would never happen.
        QVERIFY(devserver::clearFaults());

        // An item's own backoff: a Retry-After of an hour waits 10 s at most.
        auto fault = putFault(503, 1);
        fault.insert(u"headers"_s, QJsonObject{{u"Retry-After"_s, u"3600"_s}});
        QVERIFY(devserver::fault(fault));
        // Drops the first engine's lines, so that the lines read below come from the second one.
        g_lines.clear();
        auto &second = makeEngine();
        wait(second.startUploads(m_group, photos(1)));
        QTRY_VERIFY_WITH_TIMEOUT(!linesStarting(u"⟳ Queued retry 1/5 in "_s).isEmpty(), 30000);
        static const QRegularExpression delay(u" in (\\d+)ms "_s);
        const int waited =
            delay.match(linesStarting(u"⟳ Queued retry 1/5 in "_s).first()).captured(1).toInt();
        // The header's hour would be 3600000 ms. Only the logged delay is checked, so the test
        // needn't sit through it.
        QVERIFY2(waited <= 10000, qPrintable(QString::number(waited)));
        second.cancelAll();
    }

    void cancelDuringTheOriginalsPut()
    {
        // The three-second delay leaves the PUT in flight long enough for the cancel to arrive in
        // the middle of it.
        QVERIFY(devserver::fault({{u"method"_s, u"PUT"_s},
                                  {u"path_prefix"_s, u"/s3/"_s},
                                  {u"delay_ms"_s, 3000},
                                  {u"count"_s, -1}}));
        // A PNG is always compressed, so the run has a temporary file to clean up.
        const QString png = m_dir.filePath(u"photos/cancel.png"_s);
        QImage image(900, 600, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(png));
        auto &engine = makeEngine();
        std::optional<UploadItemModel> during;
        connect(&engine, &UploadService::statusStream, this, [&] {
            const auto items = engine.getAllItems();
            if (!during && !items.isEmpty() &&
                items.first().status == UploadStatus::UploadingOriginal) {
                // The copy is taken before the cancel, since the temporary files' paths are needed
                // later to check their removal. Setting it first also makes the !during test block
                // a second cancel if cancelAll() emits statusStream itself.
                during = items.first();
                engine.cancelAll();
            }
        });
        wait(engine.startUploads(m_group, {png}));
        QTRY_VERIFY_WITH_TIMEOUT(during.has_value(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(engine.activeCount(), 0, 15000);
        const auto item = engine.getAllItems().first();
        QCOMPARE(item.status, UploadStatus::Cancelled);
        QCOMPARE(item.progress, 0.0);
        QVERIFY(StorageService::getUploadQueue().isEmpty());
        // Has to differ from the source: otherwise the removal check below would be asking for the
        // user's own file to be deleted.
        QVERIFY(during->compressedPath && *during->compressedPath != png);
        QVERIFY(!QFileInfo::exists(*during->compressedPath));
        QVERIFY(during->thumbnailPath && !QFileInfo::exists(*during->thumbnailPath));
        QVERIFY(QFileInfo::exists(png)); // the user's file stays
        QVERIFY(!linesStarting(u"[Upload] Cancelled: "_s).isEmpty());
        QVERIFY(photosByHash(m_group, {*item.fileHash}).isEmpty());
        QVERIFY(!engine.isUploading());
    }

    void theSameFileTwiceInABatch()
    {
        auto &engine = makeEngine();
        const QString path = photos(1).first();
        const int creditsBefore = creditsRemaining();
        wait(engine.startUploads(m_group, {path, path}));
        QTRY_VERIFY_WITH_TIMEOUT(allIn(engine, kEnded), 30000);
        auto items = engine.getAllItems();
        // The test leaves open which of the two copies gets uploaded. Sorting puts the completed
        // one first and the duplicate second, whichever it was.
        std::sort(items.begin(), items.end(),
                  [](const auto &a, const auto &b) { return a.status.value() < b.status.value(); });
        QCOMPARE(items[0].status, UploadStatus::Completed);
        QCOMPARE(items[1].status, UploadStatus::Duplicate);
        QVERIFY(items[0].photoId.has_value());
        // The duplicate points to the photo its twin created, and together they cost one credit
        // and leave one photo in the group.
        QCOMPARE(items[1].photoId, items[0].photoId);
        QCOMPARE(photosByHash(m_group, {md5Of(path)}).value(md5Of(path)), 1);
        QCOMPARE(creditsRemaining(), creditsBefore - 1);
    }

    void theSameFileInTwoGroupsGoesToBoth()
    {
        const auto diwali =
            wait(SupabaseService::instance().executeSingle(SupabaseService::instance()
                                                               .from(u"groups"_s, u"group_id"_s)
                                                               .eq(u"name"_s, u"Family Diwali"_s),
                                                           u"TEST_GROUP"_s));
        const QString other = diwali.value(u"group_id"_s).toString();
        auto &engine = makeEngine();
        const QStringList paths = photos(3);
        // The second batch goes out while the first still runs.
        auto first = engine.startUploads(m_group, paths);
        wait(engine.startUploads(other, paths));
        wait(std::move(first));
        QTRY_VERIFY_WITH_TIMEOUT(allIn(engine, kEnded), 60000);
        // Three files in two groups give six completed items. A hash already present in one group
        // must not turn the other group's copy into a Duplicate.
        QCOMPARE(statuses(engine), QStringList(6, u"completed"_s));
        for (const auto &group : {m_group, other}) {
            QStringList hashes;
            for (const auto &path : paths)
                hashes.append(md5Of(path));
            const auto held = photosByHash(group, hashes);
            for (const auto &hash : hashes)
                QCOMPARE(held.value(hash), 1);
        }
    }

    void storedItemsWaitForResumeAfterARestart()
    {
        const QStringList paths = photos(4);
        // The last run ended mid-flight for one of them.
        QList<QJsonObject> stored;
        // Item 0 was interrupted, item 1 had failed, and items 2 and 3 had not started yet.
        for (int i = 0; i < paths.size(); ++i) {
            UploadItemModel item(u"stored-%1"_s.arg(i), paths[i], m_group, std::nullopt, u"image"_s,
                                 std::nullopt);
            item.status = i == 0   ? UploadStatus::UploadingOriginal
                          : i == 1 ? UploadStatus::UploadFailed
                                   : UploadStatus::Pending;
            stored.append(item.toJson());
        }
        wait(StorageService::saveUploadQueue(stored));

        auto &engine = makeEngine();
        QVERIFY(!engine.allDone()); // nothing listed is not "all done"
        QVERIFY(engine.loadFromStorage());
        QCOMPARE(engine.itemCount(), 4);
        // The interrupted item comes back as pending beside the two that already were. The failed
        // one is listed but not counted here.
        QCOMPARE(statuses(engine).count(u"pending"_s), 3);
        // Gives a wrongly started upload time to show itself before the idle state is checked.
        QTest::qWait(1000);
        QVERIFY(!engine.isUploading());
        QCOMPARE(engine.activeCount(), 0);
        QCOMPARE(statuses(engine).count(u"pending"_s), 3);

        engine.resumeFromStorage();
        QTRY_VERIFY_WITH_TIMEOUT(allIn(engine, kEnded), 60000);
        // All four complete, so resuming also runs the item that had failed before the restart.
        QCOMPARE(statuses(engine), QStringList(4, u"completed"_s));
        QVERIFY(StorageService::getUploadQueue().isEmpty());

        // A second engine finds nothing to do.
        settle();
        // The old engine is destroyed first; assigned directly, the new engine would be built
        // while the old one still existed.
        m_engine.reset();
        QVERIFY(!makeEngine().loadFromStorage());
    }

    void aLostNetworkHoldsWorkUntilItReturns()
    {
        // Object storage drops every connection while the network is "down".
        QVERIFY(devserver::fault({{u"method"_s, u"PUT"_s},
                                  {u"path_prefix"_s, u"/s3/"_s},
                                  {u"delay_ms"_s, 500},
                                  {u"drop"_s, true},
                                  {u"count"_s, -1}}));
        auto &engine = makeEngine();
        connect(&engine, &UploadService::statusStream, this, [&] {
            for (const auto &item : engine.getAllItems()) {
                // Goes offline once the first thumbnail upload begins, so work is in flight when
                // the network disappears. Later signals may repeat the call with the same value.
                if (item.status == UploadStatus::UploadingThumb)
                    m_network->setOnline(false);
            }
        });
        const int creditsBefore = creditsRemaining();
        wait(engine.startUploads(m_group, photos(5)));
        // Both conditions are needed: activeCount() alone is also 0 before the first run starts.
        QTRY_VERIFY_WITH_TIMEOUT(engine.activeCount() == 0 && !m_network->isOnline(), 30000);
        QTest::qWait(1500); // nothing starts meanwhile
        QCOMPARE(engine.activeCount(), 0);
        QVERIFY(engine.isWaitingForNetwork());
        for (const auto &item : engine.getAllItems()) {
            QCOMPARE(item.status, UploadStatus::Pending);
            QVERIFY(item.waitingForNetwork);
            // An attempt broken off by the lost network doesn't count as an automatic retry, and
            // none is queued for it.
            QCOMPARE(item.autoRetryCount, 0);
        }
        QVERIFY(linesStarting(u"⟳ Queued retry "_s).isEmpty());

        QVERIFY(devserver::clearFaults());
        // The lambda above would otherwise switch the network off again as soon as a resumed item
        // reached its thumbnail.
        engine.disconnect(this);
        m_network->setOnline(true);
        QTRY_VERIFY_WITH_TIMEOUT(allIn(engine, kEnded), 60000);
        QCOMPARE(statuses(engine), QStringList(5, u"completed"_s));
        QVERIFY(!engine.isWaitingForNetwork());
        // The interrupted runs start over, yet each photo costs one credit in the end.
        QCOMPARE(creditsRemaining(), creditsBefore - 5);
    }

    void aWakeFromSleepKeepsTheServicesWait()
    {
        auto fault = putFault(503, 1);
        fault.insert(u"headers"_s, QJsonObject{{u"Retry-After"_s, u"2"_s}});
        QVERIFY(devserver::fault(fault));
        auto &engine = makeEngine();
        wait(engine.startUploads(m_group, photos(1)));
        QTRY_VERIFY_WITH_TIMEOUT(!linesStarting(u"⟳ Queued retry 1/5"_s).isEmpty(), 30000);
        // Half a second after the wake the item must still be pending, as the service asked for 2
        // s. Starting waiting items straight away on a wake would fail here.
        m_network->wake();
        QTest::qWait(500);
        QCOMPARE(statuses(engine), QStringList{u"pending"_s});
        QTRY_VERIFY_WITH_TIMEOUT(allIn(engine, kEnded), 30000);
        QCOMPARE(statuses(engine), QStringList{u"completed"_s});
    }
    void signingOutSweepsTheTemporariesOfRunsNoLongerListed()
    {
        const QString folder = UploadPreparation::resolveUploadTempDir();
        // Returns the path, or an empty string if the file could not be created or written; the
        // check before the sign-out catches that. The file is closed when the lambda returns.
        const auto make = [&](const QString &name) {
            const QString path = QDir(folder).filePath(name);
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("x") == 1 ? path : QString();
        };
        // A stored item the engine lists again keeps its files across the sign-out.
        const QString listed = make(u"compressed_listed.jpg"_s);
        UploadItemModel item(u"stored-listed"_s, photos(1).constFirst(), m_group, std::nullopt,
                             u"image"_s, listed);
        wait(StorageService::saveUploadQueue({item.toJson()}));
        auto &engine = makeEngine();
        // Loading makes the engine list the item again, which is what protects its file from the
        // sweep.
        QVERIFY(engine.loadFromStorage());
        QTest::qWait(300); // the start-up sweep
        // These are made only after the start-up sweep has had its time. Created earlier, they
        // could be removed by it, and the sign-out would prove nothing.
        const QString gone = make(u"compressed_gone.jpg"_s);
        const QString thumb = make(u"thumb_gone.jpg"_s);
        const QString notOurs = make(u"holiday.jpg"_s);
        QVERIFY(!listed.isEmpty() && !gone.isEmpty() && !thumb.isEmpty() && !notOurs.isEmpty());

        wait(SupabaseService::instance().signOut());
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(gone) && !QFileInfo::exists(thumb), 5000);
        QVERIFY(QFileInfo::exists(listed));
        // A file without the compressed_ or thumb_ prefix of the swept ones has to survive, even
        // in the upload folder.
        QVERIFY(QFileInfo::exists(notOurs));
        QCOMPARE(engine.itemCount(), 1); // the queue stays

        engine.dismissAll();
        QFile::remove(listed);
        QFile::remove(notOurs);
        // Restores the session that the tests share, since init() doesn't sign in.
        signInGateway();
    }
};

QTEST_MAIN(TestUploadService)
#include "tst_upload_service.moc"
