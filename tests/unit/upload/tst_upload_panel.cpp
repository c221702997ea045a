// The upload panel's rules that need no service: where a confirmed upload goes, when the panel
// may close, the texts of the photo area, and the confirmation dialogs' credit texts as the
// quality tier changes.
#include "controllers/desktop_upload_controller.h"
#include "controllers/upload_bucket_set.h"
#include "controllers/upload_confirmation.h"
#include "services/storage_service.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Makes `photos` distinct paths out of the bucket's name, for example /p/Trip_0.jpg to
// /p/Trip_2.jpg for Trip and 3. No files are written behind them.
UploadBucket bucket(UploadBucketKind kind, const QString &name, int photos)
{
    UploadBucket made = kind == UploadBucketKind::allPhotos ? UploadBucket::allPhotos()
                                                            : UploadBucket::local(name, name);
    // Every kind except allPhotos is built by local(), so a dbFolder bucket gets its real kind
    // here. Without this line the row for a folder of the group would test a local bucket.
    made.kind = kind;
    for (int i = 0; i < photos; ++i)
        made.paths.append(u"/p/%1_%2.jpg"_s.arg(name).arg(i));
    return made;
}

// Varies just the group and the status, the two things the closing rule is tested on. Id and path
// are the same for every item.
UploadItemModel item(const QString &group, UploadStatus status)
{
    UploadItemModel made(u"id"_s, u"/p/a.jpg"_s, group, std::nullopt, u"image"_s, std::nullopt);
    made.status = status;
    return made;
}

} // namespace

// QtTest runs a slot once for each row that its `_data` slot adds. The label and closing rules are
// called on the controller class without creating a controller, while the confirmation tests read
// and write the quality tier in the store opened by initTestCase().
class TestUploadPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs once before the first test, so the saved tier goes into a temporary directory instead
    // of the user's own settings. `m_dir` is a member because the directory must outlast all the
    // tests.
    void initTestCase() { StorageService::init(m_dir.path()); }

    void destinationLabel_data()
    {
        QTest::addColumn<QList<UploadBucket>>("buckets");
        QTest::addColumn<QString>("label");
        // "All" ends up in the paths alone; the bucket keeps the name that allPhotos() gave it.
        const auto all = [](int n) { return bucket(UploadBucketKind::allPhotos, u"All"_s, n); };
        const auto local = [](const QString &name, int n) {
            return bucket(UploadBucketKind::local, name, n);
        };
        QTest::newRow("nothing picked") << QList{all(0)} << u"All photos"_s;
        // A folder without photos does not count as a destination, so Trip leaves the label
        // unchanged.
        QTest::newRow("only the main list")
            << QList{all(4), local(u"Trip"_s, 0)} << u"All photos"_s;
        // Photos go to two places here. The label then counts the folders that have photos and
        // leaves out both the folder's name and the 12 in the main list.
        QTest::newRow("12 in the main list, 3 in a new folder")
            << QList{all(12), local(u"Trip"_s, 3)} << u"1 folder"_s;
        // With the main list empty, a single folder is the whole destination and is shown by name.
        QTest::newRow("3 only in a new folder") << QList{all(0), local(u"Trip"_s, 3)} << u"Trip"_s;
        QTest::newRow("only in a folder of the group")
            << QList{all(0), bucket(UploadBucketKind::dbFolder, u"Day 1"_s, 2)} << u"Day 1"_s;
        // C has no photos, so the count is 2 and not 3.
        QTest::newRow("two folders")
            << QList{all(0), local(u"A"_s, 1), local(u"B"_s, 2), local(u"C"_s, 0)}
            << u"2 folders"_s;
    }
    void destinationLabel()
    {
        QFETCH(QList<UploadBucket>, buckets);
        QFETCH(QString, label);
        QCOMPARE(DesktopUploadController::destinationLabel(buckets), label);
    }

    void closingWaitsForThisGroupsUnfinishedItems_data()
    {
        QTest::addColumn<QList<UploadItemModel>>("items");
        QTest::addColumn<bool>("unfinished");
        QTest::newRow("no items") << QList<UploadItemModel>{} << false;
        // UploadingOriginal counts as unfinished in the loop below, so the group id alone makes
        // this row false.
        QTest::newRow("another group's item runs")
            << QList{item(u"other"_s, UploadStatus::UploadingOriginal)} << false;
        QTest::newRow("all ended") << QList{item(u"g"_s, UploadStatus::Completed),
                                            item(u"g"_s, UploadStatus::UploadFailed),
                                            item(u"g"_s, UploadStatus::Duplicate)}
                                   << false;
        // After "Cancel All" the panel must not stay shut for good.
        QTest::newRow("cancelled") << QList{item(u"g"_s, UploadStatus::Cancelled)} << false;
        // FaceFailed belongs here although UploadFailed counts as ended above. The last status is
        // made from a text instead of a named constant.
        for (const UploadStatus &status : QList<UploadStatus>{
                 UploadStatus::Pending, UploadStatus::Compressing, UploadStatus::UploadingThumb,
                 UploadStatus::UploadingOriginal, UploadStatus::SavingDb, UploadStatus::Processing,
                 UploadStatus::FaceFailed, UploadStatus::fromText(u"paused"_s)}) {
            // The tested status comes second, after a completed item, so a check that looked at
            // the first item alone would fail.
            QTest::addRow("one %s among ended ones", qPrintable(status.text()))
                << QList{item(u"g"_s, UploadStatus::Completed), item(u"g"_s, status)} << true;
        }
    }
    void closingWaitsForThisGroupsUnfinishedItems()
    {
        QFETCH(QList<UploadItemModel>, items);
        QFETCH(bool, unfinished);
        QCOMPARE(DesktopUploadController::hasUnfinished(u"g"_s, items), unfinished);
    }

    void photoAreaTextsFollowTheActiveBucket()
    {
        UploadBucketSet buckets;
        QCOMPARE(buckets.emptyTitle(), u"Drag folders or photos here"_s);
        QCOMPARE(buckets.emptyText(), u"Or use the buttons to pick from your computer."_s);
        QCOMPARE(buckets.dropText(), u"Drop to add to All Photos"_s);
        // Creating a bucket also makes it the active one: the texts change without a call to
        // setActiveBucket().
        buckets.createLocalBucket(u"Trip"_s);
        QCOMPARE(buckets.emptyTitle(), u"No photos in this folder yet"_s);
        QCOMPARE(buckets.emptyText(), u"Drop images here to add them to this folder."_s);
        QCOMPARE(buckets.dropText(), u"Drop to add to \"Trip\""_s);
    }

    // The expected numbers follow from a cost of 1 credit per photo at Low and 2 at Medium. The
    // tier column is an int because setTier() takes one.
    void confirmationTexts_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("credits");
        QTest::addColumn<int>("tier");
        QTest::addColumn<bool>("canConfirm");
        QTest::addColumn<QString>("shortfall"); // "Confirm Upload"
        QTest::addColumn<QString>("banner");    // "Upload Summary"
        const int low = int(QualityTier::Low);
        const int medium = int(QualityTier::Medium);
        // 3 photos at Medium need 6 of the 10 credits.
        QTest::newRow("enough") << 3 << 10 << medium << true << QString() << QString();
        // 7 photos need 14 credits. The 9 available pay for 4 photos with one credit left over, so
        // 3 photos have to go.
        QTest::newRow("medium, plural")
            << 7 << 9 << medium << false
            << u"Not enough credits at Medium (2× cost). Switch to Low, remove 3 photos, or "
               u"upgrade."_s
            << u"Not enough credits at Medium (2× per photo). Switch to Low, remove 3 photos, or "
               u"upgrade."_s;
        // At Low there is no cheaper tier to offer, so the advice to switch is missing.
        QTest::newRow("low, singular")
            << 3 << 2 << low << false
            << u"Not enough credits. Remove 1 photo or upgrade your plan."_s
            << u"Not enough credits. You have 2 but need 3. Remove 1 photo or upgrade."_s;
        // The banner changes to the fixed limit text at zero credits, while the shortfall message
        // still counts: none of the 5 photos is covered.
        QTest::newRow("no credits")
            << 5 << 0 << medium << false
            << u"Not enough credits at Medium (2× cost). Switch to Low, remove 5 photos, or "
               u"upgrade."_s
            << UploadConfirmation::kLimitReached;
        // Nothing to pay for, but nothing left either: the summary still refuses.
        QTest::newRow("no photos, no credits")
            << 0 << 0 << low << false << QString() << UploadConfirmation::kLimitReached;
    }
    void confirmationTexts()
    {
        QFETCH(int, photos);
        QFETCH(int, credits);
        QFETCH(int, tier);
        QFETCH(bool, canConfirm);
        QFETCH(QString, shortfall);
        QFETCH(QString, banner);
        UploadConfirmation confirmation;
        // Set explicitly because a new confirmation starts from the stored tier, which an earlier
        // row may have changed.
        confirmation.setTier(tier);
        confirmation.setPhotoCount(photos);
        confirmation.setCredits(credits);
        QCOMPARE(confirmation.canConfirm(), canConfirm);
        QCOMPARE(confirmation.shortfallMessage(), shortfall);
        QCOMPARE(confirmation.summaryBanner(), banner);
    }

    void switchingToLowFreesTheUpload()
    {
        UploadConfirmation confirmation;
        confirmation.setTier(int(QualityTier::Medium));
        confirmation.setPhotoCount(10);
        confirmation.setCredits(12);
        QVERIFY(!confirmation.canConfirm());
        // 10 photos × 2 credits, against 12 available.
        QCOMPARE(confirmation.creditsNeeded(), 20);
        QCOMPARE(confirmation.costPerPhotoText(), u"2× Medium"_s);
        QVERIFY(!confirmation.summaryBanner().isEmpty());

        // Created after the setup so that the three setters above are not counted.
        QSignalSpy changed(&confirmation, &UploadConfirmation::changed);
        confirmation.setTier(int(QualityTier::Low));
        QCOMPARE(changed.size(), 1);
        QVERIFY(confirmation.canConfirm());
        QCOMPARE(confirmation.summaryBanner(), QString());
        // At Low the 10 photos cost 10 credits, which leaves 12 − 10 = 2.
        QCOMPARE(confirmation.availableLine(), u"12 credits available · 2 left after upload"_s);
        QCOMPARE(confirmation.costPerPhotoText(), u"1× Low"_s);
        QCOMPARE(confirmation.imagesText(), u"10 images"_s);
        // Saved to the local store, which the next dialog starts from.
        QTRY_COMPARE(StorageService::getUploadQualitySettings<UploadQualitySettings>().imageTier(),
                     QualityTier::Low);
        // Going back to Medium shows that a second change is saved too. The macro below evaluates
        // its expression again on each try, so a new confirmation reads the store until the saved
        // tier has arrived.
        confirmation.setTier(int(QualityTier::Medium));
        QTRY_COMPARE(UploadConfirmation().tier(), QualityTier::Medium);
    }
};

QTEST_MAIN(TestUploadPanel)

#include "tst_upload_panel.moc"
