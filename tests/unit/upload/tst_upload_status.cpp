// The upload status views: the status table, file names, and the panel's and the pipeline
// screen's state over a real engine whose items come from a seeded stored queue (items stored
// as ended stay ended; nothing runs until it is resumed).
#include "controllers/upload_status_controller.h"
#include "controllers/upload_status_panel_controller.h"
#include "services/network_reachability.h"
#include "services/storage_service.h"
#include "services/upload_history.h"
#include "services/upload_service.h"
#include "utils/upload_status_style.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

using Counts = QList<QPair<QString, int>>;

/// Stored items, oldest first, with the given statuses; errors on the failed ones.
QList<QJsonObject> storedItems(const Counts &counts, const QString &group = u"g1"_s)
{
    QList<QJsonObject> items;
    // The base lies ten minutes back and the items follow one second apart, so seeded items are
    // older than anything a test adds while it runs.
    QDateTime created = QDateTime::currentDateTime().addSecs(-600);
    int n = 0;
    for (const auto &[status, count] : counts) {
        // n runs on across the pairs while i restarts, so ids stay unique when a status is listed
        // twice. With pending 1, completed 2 and pending 1, the last item gets number 3.
        for (int i = 0; i < count; ++i, ++n) {
            // The folder doesn't exist, so an item that is actually started fails on its missing
            // file. Statuses are given as text, which lets a test seed unknown ones too.
            UploadItemModel item(
                u"item-%1-%2"_s.arg(group).arg(n), u"/no/such/folder/photo_%1.jpg"_s.arg(n), group,
                std::nullopt, u"image"_s, std::nullopt,
                {.createdAt = created.addSecs(n),
                 .errorMessage = status == u"upload_failed"_s ? std::optional(u"Upload failed"_s)
                                                              : std::nullopt,
                 .groupName = u"Goa Trip 2026"_s,
                 .status = UploadStatus::fromText(status)});
            items.append(item.toJson());
        }
    }
    return items;
}

// Drives a coroutine to its end from synchronous code: the inner coroutine sets done after the
// task, and QTRY_VERIFY keeps the event loop turning until then. On a timeout the macro records
// the failure and returns from this helper only; the calling test runs on.
template<typename T>
void wait(T &&task)
{
    bool done = false;
    // The closure must outlive the coroutine: its frame reaches the captures through it.
    auto body = [&]() -> QCoro::Task<> {
        co_await std::forward<T>(task);
        done = true;
    };
    // The returned task is kept in a variable so that the coroutine it stands for is held until
    // the wait is over.
    auto run = body();
    QTRY_VERIFY(done);
}

} // namespace

// The tests share one storage directory and one engine slot. For each test or data row, init()
// empties the history, engineWith() seeds the queue and builds the engine, and cleanup() destroys
// it. Panels and screens are locals that refer to the engine, so they are gone before cleanup()
// runs.
class TestUploadStatus : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<UploadService> m_engine;

    /// A fresh engine holding the stored queue.
    UploadService &engineWith(const QList<QJsonObject> &stored)
    {
        // The save has to be complete before the engine loads, and it replaces whatever queue the
        // previous test left. A new engine each time keeps batches and counters from carrying
        // over. The returned reference is valid until cleanup() or the next call.
        wait(StorageService::saveUploadQueue(stored));
        m_engine = std::make_unique<UploadService>(nullptr);
        m_engine->loadFromStorage();
        return *m_engine;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before the other slots. The storage is static and has to know its directory
        // before init() first clears the history in it.
        QVERIFY(m_dir.isValid());
        StorageService::init(m_dir.path());
    }

    // Runs before each data row as well. Rows with a finished batch leave a history record behind,
    // and a leftover one would make the panel visible for the row with no items.
    void init() { wait(StorageService::clearUploadHistory()); }

    void cleanup()
    {
        // Also runs after a failed test. Work still under way gets up to 20 seconds to settle, so
        // the engine is not destroyed in the middle of an upload.
        if (m_engine)
            QTRY_VERIFY_WITH_TIMEOUT(m_engine->activeCount() == 0, 20000);
        m_engine.reset();
    }

    void statusTable_data()
    {
        QTest::addColumn<QString>("text"); // as stored
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("panel");
        // QRgb is an unsigned int, so the colour literals carry the u suffix: a row value must
        // match its column's type exactly.
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QRgb>("panelColor");
        QTest::newRow("pending") << u"pending"_s << u"Queued"_s << u"Waiting"_s << 0xFF4B5563u
                                 << 0xFF6B7280u;
        // The two views differ in detail: the pipeline screen names the step and colours it, while
        // the panel folds compressing, sending and saving into one "Uploading..." in one colour.
        QTest::newRow("compressing") << u"compressing"_s << u"Compressing"_s << u"Uploading..."_s
                                     << 0xFFA855F7u << 0xFF00D4FFu;
        QTest::newRow("original") << u"uploading_original"_s << u"↑ Original"_s << u"Uploading..."_s
                                  << 0xFF00D4FFu << 0xFF00D4FFu;
        QTest::newRow("saving") << u"saving_db"_s << u"Saving DB"_s << u"Uploading..."_s
                                << 0xFFFFBD2Eu << 0xFF00D4FFu;
        // The photo itself is already uploaded at this point, so the panel shows "Done" while the
        // pipeline screen still shows the face step. The same holds when that step fails, as the
        // row "face failed" shows.
        QTest::newRow("processing")
            << u"processing"_s << u"Face AI"_s << u"Done"_s << 0xFFA855F7u << 0xFF00FF87u;
        QTest::newRow("duplicate")
            << u"duplicate"_s << u"Duplicate"_s << u"Already added"_s << 0xFFFFBD2Eu << 0xFF6B7280u;
        QTest::newRow("failed") << u"upload_failed"_s << u"Upload Failed"_s << u"Failed"_s
                                << 0xFFFF5F57u << 0xFFFF5F57u;
        QTest::newRow("face failed")
            << u"face_failed"_s << u"Face AI Failed"_s << u"Done"_s << 0xFFFFBD2Eu << 0xFF00FF87u;
        QTest::newRow("cancelled")
            << u"cancelled"_s << u"Cancelled"_s << u"Cancelled"_s << 0xFF6B7280u << 0xFF4B5563u;
        // A status this build doesn't know is shown by its stored text in both views, so the user
        // sees something more useful than an empty label.
        QTest::newRow("unknown shows itself")
            << u"paused"_s << u"paused"_s << u"paused"_s << 0xFF6B7280u << 0xFF6B7280u;
    }
    void statusTable()
    {
        QFETCH(QString, text);
        QFETCH(QString, step);
        QFETCH(QString, panel);
        QFETCH(QRgb, color);
        QFETCH(QRgb, panelColor);
        const UploadStatus status = UploadStatus::fromText(text);
        QCOMPARE(UploadStatusController::stepLabel(status), step);
        QCOMPARE(UploadStatusStyle::panelLabel(status), panel);
        QCOMPARE(UploadStatusController::statusColor(status).rgba(), color);
        QCOMPARE(UploadStatusStyle::panelColor(status).rgba(), panelColor);
        const QColor background = UploadStatusController::statusBgColor(status);
        // rgb() leaves out the alpha, so this compares the hue with the foreground. The opacity is
        // checked separately and rounded to whole percent, because QColor stores alpha as an
        // integer and can't hold 0.1 exactly.
        QCOMPARE(background.rgb(), QColor::fromRgba(color).rgb());
        QCOMPARE(qRound(background.alphaF() * 100), 10);
        QVERIFY(!UploadStatusController::statusIcon(status).isEmpty());
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("last part") << u"/home/a/Trip/IMG_1.jpg"_s << u"IMG_1.jpg"_s;
        QTest::newRow("no folder") << u"IMG_2.jpg"_s << u"IMG_2.jpg"_s;
        // The limit is 32 characters, extension included: 28 + 4 = 32 is left alone. In the next
        // row 36 + 4 = 40 is too long, so 29 characters and three dots make 32 again, and the
        // extension is lost.
        QTest::newRow("32 kept") << u"/x/"_s + QString(28, u'a') + u".jpg"_s
                                 << QString(28, u'a') + u".jpg"_s;
        QTest::newRow("40 cut to 29 and dots")
            << u"/x/"_s + QString(36, u'b') + u".jpg"_s << QString(29, u'b') + u"..."_s;
#ifdef Q_OS_WIN
        QTest::newRow("backslash") << u"C:\\Photos\\a.jpg"_s << u"a.jpg"_s;
        QTest::newRow("mixed") << u"C:\\Photos/b\\c.jpg"_s << u"c.jpg"_s;
#else
        // Outside Windows a backslash is a legal character in a file name, so splitting there
        // would show the wrong name.
        QTest::newRow("a backslash is part of a name here") << u"/p/a\\b.jpg"_s << u"a\\b.jpg"_s;
#endif
    }
    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(UploadStatusStyle::fileName(path), name);
    }

    void panelSummary_data()
    {
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<int>("summary");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("cancelQuestion");
        QTest::addColumn<QString>("dismissQuestion");
        using S = UploadStatusPanelController::Summary;
        // Completed and duplicate items count as done, 4 + 1 = 5 of 10. The cancel question counts
        // the others, while the dismiss question counts the whole list, pending items included.
        QTest::newRow("5 of 10 ended")
            << Counts{{u"completed"_s, 4}, {u"duplicate"_s, 1}, {u"pending"_s, 5}}
            << int(S::Uploading) << u"5/10 photos"_s << u"50%"_s
            << u"5 photos still uploading. Cancel all remaining uploads?"_s
            << u"Dismiss 10 completed uploads from this view?"_s;
        QTest::newRow("cancel asks about 6")
            << Counts{{u"completed"_s, 3}, {u"duplicate"_s, 1}, {u"pending"_s, 6}}
            << int(S::Uploading) << u"4/10 photos"_s << u"40%"_s
            << u"6 photos still uploading. Cancel all remaining uploads?"_s
            << u"Dismiss 10 completed uploads from this view?"_s;
        // The percentage is cut and not rounded: 2 of 3 is 66.67 and shows as 66%. With one item
        // the noun turns singular.
        QTest::newRow("one left") << Counts{{u"completed"_s, 2}, {u"pending"_s, 1}}
                                  << int(S::Uploading) << u"2/3 photos"_s << u"66%"_s
                                  << u"1 photo still uploading. Cancel all remaining uploads?"_s
                                  << u"Dismiss 3 completed uploads from this view?"_s;
        // With nothing but pending items the panel offers recovery and shows no percentage. As
        // soon as one stored item has ended, as in the rows above, the summary is the uploading
        // one.
        QTest::newRow("restart with 3 stored") << Counts{{u"pending"_s, 3}} << int(S::Recovery)
                                               << u"3 photos pending upload"_s << QString()
                                               << u"3 photos still uploading. Cancel all "
                                                  "remaining uploads?"_s
                                               << u"Dismiss 3 completed uploads from this view?"_s;
        QTest::newRow("restart with 1 stored")
            << Counts{{u"pending"_s, 1}} << int(S::Recovery) << u"1 photo pending upload"_s
            << QString() << u"1 photo still uploading. Cancel all remaining uploads?"_s
            << u"Dismiss 1 completed upload from this view?"_s;
        // Skipped and cancelled items appear only in the detail, and neither makes the batch a
        // failed one. The number in the cancel question is the total less completed and duplicate,
        // so here it is 7 - 5 = 2, the cancelled items.
        QTest::newRow("all done, some skipped or cancelled")
            << Counts{{u"completed"_s, 4}, {u"duplicate"_s, 1}, {u"cancelled"_s, 2}}
            << int(S::Finished) << u"4 completed"_s << u"1 skipped · 2 cancelled"_s
            << u"2 photos still uploading. Cancel all remaining uploads?"_s
            << u"Dismiss 7 completed uploads from this view?"_s;
        // A single failure changes the summary kind and also the wording of the dismiss question,
        // which now says how many failed items would be lost.
        QTest::newRow("done with a failure")
            << Counts{{u"completed"_s, 5}, {u"upload_failed"_s, 1}} << int(S::FinishedWithFailures)
            << u"5 completed"_s << u"1 failed"_s
            << u"1 photo still uploading. Cancel all remaining uploads?"_s
            << u"Dismiss 6 uploads? 1 failed item will be discarded."_s;
        QTest::newRow("one done") << Counts{{u"completed"_s, 1}} << int(S::Finished)
                                  << u"1 completed"_s << QString()
                                  << u"0 photos still uploading. Cancel all remaining uploads?"_s
                                  << u"Dismiss 1 completed upload from this view?"_s;
        // Without items and without history there is no summary, and the panel stays hidden. The
        // questions are still well formed, with a count of 0.
        QTest::newRow("nothing") << Counts{} << int(S::None) << QString() << QString()
                                 << u"0 photos still uploading. Cancel all remaining uploads?"_s
                                 << u"Dismiss 0 completed uploads from this view?"_s;
    }
    void panelSummary()
    {
        QFETCH(Counts, counts);
        QFETCH(int, summary);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(QString, cancelQuestion);
        QFETCH(QString, dismissQuestion);
        auto &engine = engineWith(storedItems(counts));
        UploadStatusPanelController panel(engine);
        // The panel takes its first state from the engine here, so the values below are read after
        // this call. Nothing is resumed by it.
        panel.onInit();
        QCOMPARE(int(panel.summary()), summary);
        QCOMPARE(panel.summaryText(), text);
        QCOMPARE(panel.summaryDetail(), detail);
        QCOMPARE(panel.cancelQuestion(), cancelQuestion);
        QCOMPARE(panel.dismissQuestion(), dismissQuestion);
        // The history can't contribute for the empty row, because init() has cleared it;
        // visibility there depends on the items alone.
        QCOMPARE(panel.isVisible(), !counts.isEmpty());
        QVERIFY(!panel.isExpanded());
        panel.onClose();
    }

    void recoveryWaitsForContinue()
    {
        auto &engine = engineWith(storedItems({{u"pending"_s, 3}}));
        UploadStatusPanelController panel(engine);
        panel.onInit();
        QVERIFY(panel.isRecovery());
        QCOMPARE(panel.summaryText(), u"3 photos pending upload"_s);
        QCOMPARE(panel.pending(), 3);
        QCOMPARE(panel.waitingThumbnails().size(), 3);
        QCOMPARE(panel.waitingText(), u"3 waiting in queue"_s);
        // Turns the event loop for a while, so that an upload started by a timer or a queued call
        // would show up. Checking immediately would pass even if one were about to begin.
        QTest::qWait(300);
        QVERIFY(!engine.isUploading());
        for (const auto &item : engine.getAllItems())
            QCOMPARE(item.status, UploadStatus::Pending);

        panel.continueUploads();
        // The state changes within the call itself: no event loop runs between continueUploads()
        // and these checks.
        QVERIFY(engine.isUploading());
        QVERIFY(!panel.isRecovery());
        QCOMPARE(int(panel.summary()), int(UploadStatusPanelController::Summary::Uploading));
        QVERIFY(panel.showProgressBar());
        // The files are gone, so the run ends failed; the panel lists why, and can retry.
        QTRY_COMPARE_WITH_TIMEOUT(panel.failed(), 3, 20000);
        QCOMPARE(panel.failedItems()->rowCount(), 3);
        QVERIFY(!panel.failedItems()
                     ->index(0)
                     .data(UploadItemListModel::ErrorMessageRole)
                     .toString()
                     .isEmpty());
        QCOMPARE(int(panel.summary()),
                 int(UploadStatusPanelController::Summary::FinishedWithFailures));
    }

    void finishedBatchIsRecordedAndDismissed()
    {
        auto &engine = engineWith(storedItems({{u"completed"_s, 5}, {u"duplicate"_s, 1}}));
        UploadStatusPanelController panel(engine);
        panel.onInit();
        QCOMPARE(panel.summaryText(), u"5 completed"_s);
        QCOMPARE(panel.summaryDetail(), u"1 skipped"_s);
        // One history record for the group; shown once the batch is gone.
        QCOMPARE(panel.history()->rowCount(), 1);
        // The record holds the group's name and a line built from its counts, in which the parts
        // that are zero, such as failures, are left out.
        const QModelIndex record = panel.history()->index(0);
        QCOMPARE(record.data(UploadHistoryListModel::GroupNameRole), QVariant(u"Goa Trip 2026"_s));
        QCOMPARE(record.data(UploadHistoryListModel::SubtitleRole),
                 QVariant(u"5 uploaded · 1 skipped"_s));
        QCOMPARE(record.data(UploadHistoryListModel::TooltipRole),
                 QVariant(u"Open Goa Trip 2026"_s));
        // The history is already on offer while the finished batch is still listed, but the
        // summary stays with the batch until its items are gone.
        QVERIFY(panel.showHistory());
        QTest::qWait(1000);
        QCOMPARE(engine.itemCount(), 6); // not at once
        // The dismissal is delayed so that the result can be read: the six items must still be
        // there after one second and be gone within six more. It happens without any call from the
        // test.
        QTRY_COMPARE_WITH_TIMEOUT(engine.itemCount(), 0, 6000);
        QCOMPARE(int(panel.summary()), int(UploadStatusPanelController::Summary::History));
        QCOMPARE(panel.summaryText(), u"Recent Uploads"_s);
        QVERIFY(panel.isVisible());
        // Clearing the history leaves nothing to show.
        panel.clearHistory();
        // Both sources of content are now empty, items and history, so the panel hides. The stored
        // history must be emptied too, or the records would return at the next start.
        QVERIFY(!panel.isVisible());
        QCOMPARE(StorageService::getUploadHistory().size(), 0);
    }

    // The engine records a batch when it ends; a batch that ends later records only itself,
    // even while the earlier one, with its failure, is still listed.
    void eachBatchIsRecordedOnce()
    {
        auto &engine = engineWith(storedItems({{u"completed"_s, 2}, {u"upload_failed"_s, 1}}));
        UploadStatusPanelController panel(engine);
        panel.onInit();
        // Reads the rows afresh on each call and holds the panel by reference, so the same lambda
        // shows the history before and after the second batch.
        const auto subtitles = [&panel] {
            QStringList lines;
            for (int row = 0; row < panel.history()->rowCount(); ++row)
                lines << panel.history()
                             ->index(row)
                             .data(UploadHistoryListModel::SubtitleRole)
                             .toString();
            return lines;
        };
        // The batch loaded from storage has already ended and is recorded without any upload
        // having run.
        QCOMPARE(subtitles(), QStringList{u"2 uploaded · 1 failed"_s});

        // The file is gone: the second batch ends failed too.
        wait(engine.startUploads(u"g1"_s, {m_dir.filePath(u"gone.jpg"_s)}, std::nullopt,
                                 u"Goa Trip 2026"_s));
        // One failure is the stored item's, the other comes from the new file. Both batches belong
        // to group "g1", so the group id alone can't tell the engine which items to record.
        QTRY_COMPARE_WITH_TIMEOUT(panel.failed(), 2, 20000);
        QVERIFY(panel.isFinished());
        QCOMPARE(UploadHistory::records().size(), 2);
        // Counting the matches leaves the order of the records open. count() compares whole
        // entries, so "1 failed" in the next check does not match inside "2 uploaded · 1 failed".
        QCOMPARE(subtitles().count(u"2 uploaded · 1 failed"_s), 1);
        QCOMPARE(subtitles().count(u"1 failed"_s), 1);

        // Retrying both ends them failed again: each batch keeps its one record.
        panel.retryAll();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isFinished(), 20000);
        // Ending a second time must not add records. Without that rule each retry of a failing
        // file would lengthen the history.
        QCOMPARE(UploadHistory::records().size(), 2);
        panel.onClose();
    }

    void failuresStayUntilDismissed()
    {
        auto &engine = engineWith(storedItems({{u"completed"_s, 5}, {u"upload_failed"_s, 1}}));
        UploadStatusPanelController panel(engine);
        panel.onInit();
        QCOMPARE(panel.summaryText(), u"5 completed"_s);
        QCOMPARE(panel.summaryDetail(), u"1 failed"_s);
        // Waits 700 ms beyond the automatic dismissal. A batch with a failure has to survive it,
        // since the failed item would otherwise vanish before the user could retry it.
        QTest::qWait(UploadStatusPanelController::kAutoDismissMs + 700);
        QCOMPARE(engine.itemCount(), 6);
        // Expanded first, so that the collapse done by dismissAll() can be observed; a new panel
        // starts collapsed and would pass either way.
        panel.setExpanded(true);
        panel.dismissAll();
        QVERIFY(!panel.isExpanded());
        // The items leave at once, completed and failed alike, without the delay of the automatic
        // dismissal.
        QCOMPARE(engine.itemCount(), 0);
        QCOMPARE(panel.total(), 0);
    }

    void announcementFollowsQuarters()
    {
        auto &engine = engineWith(storedItems({{u"completed"_s, 1}, {u"pending"_s, 9}}));
        UploadStatusPanelController panel(engine);
        // The spy is connected before onInit(), because the first announcement is made during that
        // call.
        QSignalSpy spoken(&panel, &UploadStatusPanelController::announcementChanged);
        panel.onInit();
        QCOMPARE(spoken.size(), 1);
        QCOMPARE(panel.announcement(), u"1/10 photos, 10%"_s);
        // Further events within the same quarter say nothing new.
        for (int i = 0; i < 5; ++i)
            Q_EMIT engine.statusStream();
        // Still the one announcement from onInit(). Progress remains at 10%, inside the first
        // quarter, so repeated engine events must not make a screen reader repeat itself.
        QCOMPARE(spoken.size(), 1);
    }

    void pipelineGridOrderAndCounts()
    {
        // The running numbers used below follow from this order: 0 pending, 1 and 2 completed, 3
        // failed, 4 cancelled, 5 duplicate, 6 pending.
        auto &engine = engineWith(storedItems({{u"pending"_s, 1},
                                               {u"completed"_s, 2},
                                               {u"upload_failed"_s, 1},
                                               {u"cancelled"_s, 1},
                                               {u"duplicate"_s, 1},
                                               {u"pending"_s, 1}}));
        UploadStatusController screen(engine);
        // Attached before onInit(), so the model's first filling and its later changes are checked
        // for consistent row signals and indexes. A violation is reported as a failure of this
        // test.
        QAbstractItemModelTester tester(screen.gridItems(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        screen.onInit();
        QCOMPARE(screen.totalCount(), 7);
        // Two completed and one duplicate. The four others are the ones in the grid, as 7 - 3 = 4.
        QCOMPARE(screen.doneCount(), 3);
        QCOMPARE(screen.failedCount(), 1);
        QCOMPARE(screen.uploadFailedCount(), 1);
        QCOMPARE(screen.faceFailedCount(), 0);
        QCOMPARE(screen.uploadingCount(), 0);
        QStringList order;
        // The last part of the id is the running number from storedItems(), which tells the two
        // pending items apart.
        for (const auto &item : screen.gridItems()->items())
            order << item.status.text() + u'@' + item.id.section(u'-', -1);
        // Failed first, then waiting (oldest first), then the rest; ended ones are left out.
        QCOMPARE(order, (QStringList{u"upload_failed@3"_s, u"pending@0"_s, u"pending@6"_s,
                                     u"cancelled@4"_s}));
        // The text depends on whether there are items at all and not on the grid being empty: it
        // is readable here with four entries shown.
        QCOMPARE(screen.gridEmptyText(), u"No pending or failed uploads"_s);
        // No seeded item is in these states, so their relative order is checked on the group
        // numbers directly: sending, then failed face step, then processing.
        QVERIFY(UploadStatusController::statusGroup(UploadStatus::SavingDb) <
                UploadStatusController::statusGroup(UploadStatus::FaceFailed));
        QVERIFY(UploadStatusController::statusGroup(UploadStatus::FaceFailed) <
                UploadStatusController::statusGroup(UploadStatus::Processing));

        screen.clearUploadFailures();
        // The count drops within the call, and only the failed item leaves the list: 7 - 1 = 6.
        QCOMPARE(screen.uploadFailedCount(), 0);
        QCOMPARE(screen.totalCount(), 6);
        screen.onClose();
    }

    void pipelineWithoutItems()
    {
        // Storing an empty list is needed, since the queue of an earlier test would otherwise
        // still be on disk and be loaded.
        auto &engine = engineWith({});
        UploadStatusController screen(engine);
        screen.onInit();
        QCOMPARE(screen.totalCount(), 0);
        // With no items at all the screen invites the user to start, where the previous test got
        // the text for a list without open uploads. The history is empty thanks to init().
        QCOMPARE(screen.gridEmptyText(), u"Start upload to see images here"_s);
        QVERIFY(!screen.hasHistory());
    }
};

// A QCoreApplication is enough here: the controllers and models are driven without a window, while
// the timers and coroutines still get their event loop.
QTEST_GUILESS_MAIN(TestUploadStatus)

#include "tst_upload_status.moc"
