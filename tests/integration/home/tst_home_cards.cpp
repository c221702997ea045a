// What a dashboard card offers beyond its group's listing, against the local service: deleting
// the group, and the mark of the upload running for it.
#include "home_support.h"

#include "services/network_reachability.h"
#include "services/upload_service.h"
#include "utils/app_toast.h"

#include <QImage>

using namespace Qt::Literals::StringLiterals;
using namespace home_support;

namespace {

/// The names of the cards marked as the running upload's group.
QStringList uploadTargets(HomeController &controller)
{
    // Reads through the model's roles, as a view does, so the result reflects what the cards are
    // told and not the controller's inner state.
    const GroupListModel &model = *controller.groupList();
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row), GroupListModel::IsUploadTargetRole).toBool())
            names << model.data(model.index(row), GroupListModel::NameRole).toString();
    }
    return names;
}

// Joins group and status into the item's id, such as "g0uploading". Items of one list stay
// distinct because each has its own group.
UploadItemModel uploadItem(const QString &groupId, const QString &status)
{
    UploadItemModel::Options options;
    options.status = UploadStatus::fromText(status);
    return UploadItemModel(groupId + status, u"/photos/a.jpg"_s, groupId, std::nullopt, u"image"_s,
                           std::nullopt, options);
}

} // namespace

// QObject has to be the first base for moc. The fixture is inherited privately and supplies the
// services, the window and the sign-in helpers.
class TestHomeCards final : public QObject, private HomeFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpOnce(); }

    // Runs before each case and each data row, so a deleted group is back and no toast is left
    // when the next one starts.
    void init() { setUpCase(); }

    void theOwnerDeletesAGroup()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        // Points into the controller's own list, so it is used only up to the deletion; the reload
        // that follows may replace the list.
        const GroupModel *diwali = findGroup(controller->groups(), kDiwali);
        QVERIFY(diwali);
        QCOMPARE(HomeController::deleteQuestion(diwali->name()),
                 u"Are you sure you want to delete \"Family Diwali\"? This cannot be undone."_s);
        // Created after the first load, so a count of 1 means exactly one reload caused by the
        // deletion.
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);

        testing::awaitBlocking(controller->deleteGroupNow(diwali->groupId()));
        // The groups owner announces the deletion; the dashboard reloads on it.
        QTRY_COMPARE(settled.count(), 1);
        QCOMPARE(namesOf(controller->groups()), (QStringList{kMarathon, kGoa, kWedding}));
        const auto toasts = testing::shownToasts();
        // Exactly one toast: the deletion must not be reported twice, although the controller and
        // the groups owner both take part in it.
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Success));
        QCOMPARE(toasts.first().message, u"Group deleted"_s);
    }

    // Asha sees this group but does not own it, so the deletion has to fail without changing her
    // list.
    void deletionIsRefusedForOthers()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        const QStringList before = namesOf(controller->groups());
        const GroupModel *wedding = findGroup(controller->groups(), kWedding);
        QVERIFY(wedding);
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);

        testing::awaitBlocking(controller->deleteGroupNow(wedding->groupId()));
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Error));
        QCOMPARE(toasts.first().message, u"Failed to delete group"_s);
        // No reload may follow a refusal, since nothing was announced as deleted.
        QCOMPARE(settled.count(), 0);
        QCOMPARE(namesOf(controller->groups()), before);

        // Still there for its owner.
        signIn(kBen);
        // A new controller loads the list from the service again, now as Ben, so the check does
        // not rest on what Asha's dashboard still holds.
        auto bens = openDashboard();
        QVERIFY(findGroup(bens->groups(), kWedding));
    }

    // A message in the reply is shown as it is; without one the app's own text takes its place.
    void aRefusingReplyShowsItsMessage_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("no message")
            << QJsonObject{{u"status"_s, false}} << u"Failed to delete group"_s;
        QTest::newRow("with message")
            << QJsonObject{{u"status"_s, false}, {u"message"_s, u"Group has pending uploads"_s}}
            << u"Group has pending uploads"_s;
    }

    void aRefusingReplyShowsItsMessage()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, message);
        signIn(kAsha);
        auto controller = openDashboard();
        const GroupModel *goa = findGroup(controller->groups(), kGoa);
        QVERIFY(goa);
        // The reply has HTTP status 200 and says no only in its body, so success has to be read
        // from the `status` field. The count of 1 leaves later requests alone.
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/functions/v1/group-delete"_s},
                                  {u"status"_s, 200},
                                  {u"body"_s, reply},
                                  {u"count"_s, 1}}));
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);

        testing::awaitBlocking(controller->deleteGroupNow(goa->groupId()));
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Error));
        QCOMPARE(toasts.first().title, u"Something went wrong"_s);
        QCOMPARE(toasts.first().message, message);
        QCOMPARE(settled.count(), 0);
        // The group was not touched.
        auto again = openDashboard();
        // Looked up in a freshly loaded dashboard, since the first one was never reloaded.
        QVERIFY(findGroup(again->groups(), kGoa));
    }

    // The rows combine the engine's running flag with the item list. An empty target means that no
    // card is marked.
    void theUploadTargetIsTheOldestUnendedItemsGroup_data()
    {
        // Item i (oldest first) belongs to the group "g<i>".
        QTest::addColumn<bool>("isUploading");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("target");
        QTest::newRow("idle, nothing listed") << false << QStringList{} << QString();
        QTest::newRow("oldest running")
            << true << QStringList{u"uploading"_s, u"pending"_s} << u"g0"_s;
        // The first four statuses count as ended, so items 0 to 3 are passed over and item 4 gives
        // "g4".
        QTest::newRow("ended ones skipped")
            << true
            << QStringList{u"completed"_s, u"duplicate"_s, u"upload_failed"_s, u"cancelled"_s,
                           u"pending"_s}
            << u"g4"_s;
        // Items waiting for a later retry leave the engine idle: no card claims the upload.
        QTest::newRow("idle with items waiting") << false << QStringList{u"pending"_s} << QString();
        QTest::newRow("busy, all ended") << true << QStringList{u"completed"_s} << QString();
    }

    // Calls the static function with made-up items, so neither a session nor a real upload is
    // involved.
    void theUploadTargetIsTheOldestUnendedItemsGroup()
    {
        QFETCH(bool, isUploading);
        QFETCH(QStringList, statuses);
        QFETCH(QString, target);
        QList<UploadItemModel> items;
        for (int i = 0; i < statuses.size(); ++i)
            items.append(uploadItem(u"g"_s + QString::number(i), statuses.at(i)));
        QCOMPARE(HomeController::uploadTarget(isUploading, items), target);
    }

    void theCardsFollowARunningUpload()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        const GroupModel *goa = findGroup(controller->groups(), kGoa);
        QVERIFY(goa);
        // Copied out of the list, because the id is needed again for the second upload, long after
        // the pointer was taken.
        const QString goaId = goa->groupId();
        QVERIFY(uploadTargets(*controller).isEmpty());

        // Slow object storage keeps the photo in flight long enough to be seen.
        QVERIFY(devserver::fault({{u"method"_s, u"PUT"_s},
                                  {u"path_prefix"_s, u"/s3/"_s},
                                  {u"delay_ms"_s, 1500},
                                  {u"count"_s, -1}}));
        UploadService engine(nullptr);
        // Connects the dashboard to this local engine; the marks below come from its progress.
        controller->watchUploads(engine);
        QImage image(320, 240, QImage::Format_RGB32);
        // The hue is taken from the clock, so the picture usually differs from one run to the
        // next.
        image.fill(QColor::fromHsv(int(QDateTime::currentMSecsSinceEpoch() % 360), 160, 200));
        const QString photo = filePath(u"upload.jpg"_s);
        QVERIFY(image.save(photo, "JPEG", 88));

        // Must exist before the upload starts, or the change that marks the card would go
        // uncounted.
        QSignalSpy cardsChanged(controller->groupList(), &GroupListModel::dataChanged);
        testing::awaitBlocking(engine.startUploads(goaId, {photo}));
        // startUploads returns while the photo is still in flight, held back by the slow storage,
        // so the mark can be observed here.
        QTRY_COMPARE_WITH_TIMEOUT(uploadTargets(*controller), QStringList{kGoa}, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine.isUploading(), 60000);
        // Waits for the active count as well as the running flag, so the engine has nothing left
        // to do before its items are inspected.
        QTRY_VERIFY_WITH_TIMEOUT(engine.activeCount() == 0, 60000);
        QCOMPARE(engine.getAllItems().first().status, UploadStatus::Completed);
        QVERIFY(uploadTargets(*controller).isEmpty());
        // Only the uploading card was told, once when marked and once when cleared.
        QCOMPARE(cardsChanged.count(), 2);

        // A closed dashboard no longer follows the engine. Another photo: the same one would end
        // at once as a duplicate of the first.
        controller->onClose();
        // Turns the hue by half a circle, so 200 becomes 380 % 360 = 20. That makes the second
        // photo clearly different from the first.
        image.fill(QColor::fromHsv((image.pixelColor(0, 0).hsvHue() + 180) % 360, 160, 200));
        const QString second = filePath(u"upload-2.jpg"_s);
        QVERIFY(image.save(second, "JPEG", 88));
        testing::awaitBlocking(engine.startUploads(goaId, {second}));
        // Shows that an upload really is running; otherwise the empty list of marked cards below
        // would prove nothing.
        QVERIFY(engine.isUploading());
        QVERIFY(uploadTargets(*controller).isEmpty());
        // Ends the delayed upload early, and the wait after it lets the engine come to rest before
        // it is destroyed.
        engine.cancelAll();
        QTRY_VERIFY_WITH_TIMEOUT(engine.activeCount() == 0, 30000);
        // The storage delay was planted with a count of -1 and not as a single use, so it is
        // lifted explicitly.
        QVERIFY(devserver::clearFaults());
    }
};

QTEST_MAIN(TestHomeCards)
#include "tst_home_cards.moc"
