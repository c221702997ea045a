// The full-screen viewer's paging, preloading, loading more and its actions through the group
// page's controller against the local service.
#include "controllers/cluster_controller.h"
#include "controllers/full_screen_viewer_controller.h"
#include "services/group_photos.h"
#include "utils/helpers.h"

#include "groups_support.h"
#include "shown_toasts.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace groups_support;

namespace {

// The number runs through the id and both addresses, so a test can tell from a cache key ending in
// photo-3.jpg which page was meant. The JSON sets no favourite, hidden or deleted flag; tests that
// need those take real photos from the service instead.
PhotoModel photo(int n, const QString &groupId = kGoa)
{
    return PhotoModel::fromJson(
        {{u"photo_id"_s, u"photo-"_s + QString::number(n)},
         {u"group_id"_s, groupId},
         {u"image_url"_s, u"demo/photo-"_s + QString::number(n) + u".jpg"_s},
         {u"thumb_url"_s, u"demo/thumbs/photo-"_s + QString::number(n) + u".jpg"_s}});
}

// Numbers start at 0, so a photo's number equals its page index. photos(60) begins with the same
// fifty ids as photos(50), which lets the load-more test tell repeated photos from new ones.
QList<PhotoModel> photos(int count)
{
    QList<PhotoModel> list;
    for (int n = 0; n < count; ++n)
        list.append(photo(n));
    return list;
}

// Fills three lists in the same order, so index i means the same photo in each. The group id and
// the callbacks stay unset; a test that wants actions or loading more adds them before it moves
// the inputs into the viewer.
FullScreenViewerController::Inputs inputsFor(const QList<PhotoModel> &list, int initialIndex)
{
    FullScreenViewerController::Inputs inputs;
    for (const PhotoModel &p : list) {
        inputs.imageUrls.append(p.imageUrl());
        inputs.thumbnailUrls.append(p.thumbOrImageUrl());
    }
    inputs.photos = list;
    inputs.initialIndex = initialIndex;
    return inputs;
}

// Keeps the list's order, so comparing the result with a QStringList checks the order of the
// photos as well as which ones are there.
QStringList ids(const QList<PhotoModel> &list)
{
    QStringList result;
    for (const PhotoModel &p : list)
        result << p.photoId();
    return result;
}

/// The owner's side of "load more": answers a fixed list and counts the calls.
class ListOwner final : public QObject
{
    Q_OBJECT
public:
    // The whole list as the owner would hold it after loading, not just the added page: with 50
    // photos shown and 60 answered, the viewer must end at 60 and not 110.
    QList<PhotoModel> answer;
    int calls = 0;
    // Reads the answer when the coroutine runs, so a test may still set or change it after handing
    // the callback to the viewer.
    OwnedTask<QList<PhotoModel>> more()
    {
        ++calls;
        co_return answer;
    }
};

} // namespace

// The first tests feed a viewer invented photos and need no sign-in. From favouriteRoundTrip on,
// each test signs in, loads Goa through a ClusterController and opens the viewer on real photos.
// The viewer's own state is mostly checked right after an action, while lists that depend on the
// service's answer are polled with QTRY, because that answer arrives later through the event loop.
class TestViewerActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        initServices(m_dataDir.path());
    }

    // Toasts outlive the test that caused them. Without this, checks such as
    // shownToasts().isEmpty() or at(0) would see messages left by an earlier test.
    void init() { QVERIFY(testing::dismissAllToasts()); }

    void preloadsTheNeighboursOnce()
    {
        FullScreenViewerController viewer(inputsFor(photos(50), 0));
        QSignalSpy precache(&viewer, &FullScreenViewerController::precacheRequested);
        viewer.start();
        // Page 0 has nothing before it, so the requests are for the next page and the one after.
        // Each signal carries the address to fetch first and the cache key second.
        QCOMPARE(precache.count(), 2);
        QCOMPARE(precache.at(0).at(1).toString(),
                 Helpers::getCacheKey(Helpers::getImageUrl(u"demo/photo-1.jpg"_s)));
        QCOMPARE(precache.at(1).at(1).toString(),
                 Helpers::getCacheKey(Helpers::getImageUrl(u"demo/photo-2.jpg"_s)));
        // The pages above are identified by cache key; the address is checked just for its
        // signature parameter, which a fetch needs and the key comparison does not cover.
        QVERIFY(precache.at(0).at(0).toString().contains(u"sig="_s));

        viewer.next(); // 2 is known; 0 and 3 are new
        QCOMPARE(precache.count(), 4);
        QVERIFY(precache.at(2).at(1).toString().endsWith(u"photo-0.jpg"_s));
        QVERIFY(precache.at(3).at(1).toString().endsWith(u"photo-3.jpg"_s));
        viewer.next(); // 3 and 1 are known; 4 is new
        QCOMPARE(precache.count(), 5);
        // A failed preload is asked again on a later visit.
        viewer.precacheFailed(precache.at(3).at(1).toString());
        // Goes from page 2 back to page 1, whose neighbours are 0, 2 and 3. Photo 3 is the one
        // reported as failed, so it alone is requested again and the count goes from 5 to 6.
        viewer.previous();
        QCOMPARE(precache.count(), 6);
        QVERIFY(precache.at(5).at(1).toString().endsWith(u"photo-3.jpg"_s));
    }

    void loadsMoreNearTheEndUntilNothingNew()
    {
        ListOwner owner;
        // Page 46 of 50 is close enough to the end for start() itself to ask for more, without any
        // paging.
        auto inputs = inputsFor(photos(50), 46);
        inputs.onLoadMore = [&owner] { return owner.more(); };
        owner.answer = photos(60);
        FullScreenViewerController viewer(std::move(inputs));
        // Checks the page model's signals and row counts while the list grows, so an insertion
        // announced wrongly fails here and not later in a view.
        QAbstractItemModelTester tester(viewer.pages());
        viewer.start();
        QTRY_COMPARE(viewer.count(), 60);
        QCOMPARE(owner.calls, 1);
        // The counter shows the index plus one over the new total: page 46 reads as 47, and
        // loading more has not moved the current page.
        QCOMPARE(viewer.counterText(), u"47 / 60"_s);

        // Jumps to page 59, which asks a second time. The owner answers the same 60 photos,
        // nothing in them is new, and that is what sets noMore.
        viewer.last();
        QTRY_VERIFY(viewer.noMore());
        QCOMPARE(owner.calls, 2);
        viewer.previous();
        // Both moves stay near the end, where another request would otherwise be due. With noMore
        // set the call count has to stay at 2, or the viewer would keep asking for a list that no
        // longer grows.
        viewer.stripItemShown(58);
        QCOMPARE(owner.calls, 2);
        QCOMPARE(viewer.count(), 60);
    }

    // No group id is set in these inputs, and that alone leaves the viewer without actions. One
    // photo then needs neither filmstrip nor bottom area; three photos bring both back, although
    // there are still no actions.
    void withoutTheGroupPageThereAreNoActions()
    {
        FullScreenViewerController single(inputsFor(photos(1), 0));
        QVERIFY(!single.hasActions());
        QVERIFY(!single.showFilmstrip());
        QVERIFY(!single.showBottomArea());
        QCOMPARE(single.counterText(), u"1 / 1"_s);
        QSignalSpy removed(&single, &FullScreenViewerController::deleteConfirmationRequested);
        // Calling the actions directly, past any hidden button, must do nothing either: no delete
        // confirmation is asked for.
        single.toggleFavourite();
        single.requestDelete();
        QCOMPARE(removed.count(), 0);

        FullScreenViewerController several(inputsFor(photos(3), 1));
        QVERIFY(!several.hasActions());
        QVERIFY(several.showBottomArea());
        QVERIFY(several.showFilmstrip());
    }

    // Closing may be asked for more than once, for example by two quick inputs; the owner must
    // still hear of it a single time.
    void closesOnce()
    {
        FullScreenViewerController viewer(inputsFor(photos(3), 0));
        QSignalSpy closed(&viewer, &FullScreenViewerController::closeRequested);
        viewer.close();
        viewer.close();
        QCOMPARE(closed.count(), 1);
    }

    void stripGeometry()
    {
        // The numbers come from 6 of leading space and 29.4 per thumbnail: page 10 starts at 6 +
        // 294, half the strip is 150 and half a thumbnail is 14.7.
        FullScreenViewerController viewer(inputsFor(photos(50), 0));
        // Centre of page 10 on a 300-wide strip: 6 + 294 - 150 + 14.7.
        QCOMPARE(FullScreenViewerController::stripOffsetFor(10, 300, 1000), 164.7);
        // Read back, the centred strip names the same page, and so does an offset up to half a
        // thumbnail either side.
        QCOMPARE(viewer.stripIndexAt(164.7 + 14, 300), 10);
        // 150.7 + 150 - 6 is 294.7, just past the 294 where page 10 begins.
        QCOMPARE(viewer.stripIndexAt(164.7 - 14, 300), 10);
        // 179.7 + 150 - 6 is 323.7, just past 323.4 where page 11 begins, so one more unit than
        // the offset tested above changes the page.
        QCOMPARE(viewer.stripIndexAt(164.7 + 15, 300), 11);
        // Centring page 0 would need 6 - 150 + 14.7, a negative offset, so the result is held at
        // 0.
        QCOMPARE(FullScreenViewerController::stripOffsetFor(0, 300, 1000), 0.0);
        // Page 49 would need 6 + 1440.6 - 150 + 14.7 = 1311.3, which is held at the given maximum
        // of 1000.
        QCOMPARE(FullScreenViewerController::stripOffsetFor(49, 300, 1000), 1000.0);
        QCOMPARE(viewer.stripIndexAt(164.7, 300), 10);
        // Offsets beyond either end give the first or last page, not an index outside the list.
        QCOMPARE(viewer.stripIndexAt(-500, 300), 0);
        QCOMPARE(viewer.stripIndexAt(99999, 300), 49);
    }

    void favouriteRoundTrip()
    {
        QVERIFY(signInFresh(kAsha, u"face-asha"_s));
        ClusterController cluster;
        cluster.onInit({{u"groupId"_s, kGoa}});
        // The membership has to be loaded before canHidePhotos() is read below, since the inputs
        // take a plain value and do not follow later changes.
        QTRY_VERIFY(!cluster.isLoading() && cluster.member());
        auto list = allPhotos();
        auto inputs = inputsFor(list, 2); // photo 02, not a favourite
        inputs.groupId = kGoa;
        inputs.canHidePhotos = cluster.canHidePhotos();
        QList<PhotoModel> updated;
        inputs.onPhotoUpdated = [&updated](const PhotoModel &p) { updated.append(p); };
        FullScreenViewerController viewer(std::move(inputs));
        // The folder page lists photos 5, 3, 2, 1, so index 2 is photo 2.
        QCOMPARE(viewer.currentPhoto()->photoId(), goaPhoto(2));
        QVERIFY(!viewer.isFavourite());

        viewer.toggleFavourite();
        // The flag and the callback change at once, before the service has answered; the page's
        // favourites section follows later. The callback here just fills a local list, so the
        // section does not get its change from it.
        QVERIFY(viewer.isFavourite());
        QCOMPARE(updated.size(), 1);
        QVERIFY(updated.at(0).isFavourite());
        QTRY_VERIFY(ids(cluster.photosFor(GroupSection::myFavourites)).contains(goaPhoto(2)));

        viewer.toggleFavourite();
        QVERIFY(!viewer.isFavourite());
        QTRY_VERIFY(!ids(cluster.photosFor(GroupSection::myFavourites)).contains(goaPhoto(2)));
        // A favourite that succeeds says nothing; a toast here would mean that one of the two
        // calls failed.
        QVERIFY(testing::shownToasts().isEmpty());
    }

    // Works the list down one photo at a time: 5, 3, 2, 1 loses 2 by hiding, 1 by deleting and 3
    // by unhiding, until only 5 is left. Each step depends on the list and index the one before it
    // left.
    void hideAndDeleteTakeThePhotoOut()
    {
        QVERIFY(signInFresh(kAsha, u"face-asha"_s));
        ClusterController cluster;
        cluster.onInit({{u"groupId"_s, kGoa}});
        QTRY_VERIFY(!cluster.isLoading() && cluster.member());
        const auto list = allPhotos(); // the owner sees the hidden photo 03 too
        QCOMPARE(ids(list), (QStringList{goaPhoto(5), goaPhoto(3), goaPhoto(2), goaPhoto(1)}));
        auto inputs = inputsFor(list, 2);
        inputs.groupId = kGoa;
        inputs.canHidePhotos = cluster.canHidePhotos();
        QStringList removed;
        inputs.onPhotoRemoved = [&removed](const QString &id) { removed.append(id); };
        FullScreenViewerController viewer(std::move(inputs));
        QAbstractItemModelTester tester(viewer.pages());
        QSignalSpy closed(&viewer, &FullScreenViewerController::closeRequested);
        QSignalSpy confirm(&viewer, &FullScreenViewerController::deleteConfirmationRequested);
        QVERIFY(viewer.canHidePhotos());

        // Hiding a middle photo shows the next one at the same place.
        viewer.toggleHidden();
        // The removal waits for the event loop, so the viewer is still busy here and the favourite
        // below can be tried during it.
        QVERIFY(viewer.isRemoving());
        viewer.toggleFavourite(); // ignored while the photo goes
        QVERIFY(!viewer.isFavourite());
        QTRY_VERIFY(!viewer.isRemoving());
        QCOMPARE(viewer.count(), 3);
        // The list is now 5, 3, 1. The index stays 2 and so names photo 1, the one that followed.
        QCOMPARE(viewer.currentIndex(), 2);
        QCOMPARE(viewer.currentPhoto()->photoId(), goaPhoto(1));
        QCOMPARE(removed, QStringList{goaPhoto(2)});
        QCOMPARE(testing::shownToasts().at(0).message, u"Photo hidden from the group"_s);
        // Polled, because the viewer may have dropped the photo before the service's own list
        // shows it as hidden.
        QTRY_VERIFY(ids(serviceList(u"get_hidden_photos_in_group"_s)).contains(goaPhoto(2)));

        // Delete asks first; a cancelled dialog changes nothing.
        viewer.requestDelete();
        // requestDelete() only emits the question. The test then calls confirmDelete() itself, in
        // place of a user accepting the dialog.
        QCOMPARE(confirm.count(), 1);
        QCOMPARE(viewer.count(), 3);
        // Deleting the last photo moves to the one before.
        viewer.confirmDelete();
        QTRY_VERIFY(!viewer.isRemoving());
        QCOMPARE(viewer.count(), 2);
        // With 5 and 3 left, index 2 no longer exists, so the viewer steps back to index 1, photo
        // 3.
        QCOMPARE(viewer.currentIndex(), 1);
        QCOMPARE(viewer.currentPhoto()->photoId(), goaPhoto(3));
        QCOMPARE(removed.last(), goaPhoto(1));
        QTRY_VERIFY(ids(serviceList(u"get_deleted_photos_in_group"_s)).contains(goaPhoto(1)));
        QCOMPARE(testing::shownToasts().at(0).message, u"Photo moved to Deleted"_s);

        // Unhiding takes the photo out of this list too.
        viewer.toggleHidden();
        // Photo 3 was hidden from the start, so the same toggleHidden() call unhides it. It leaves
        // the list all the same, and photo 5 remains.
        QTRY_VERIFY(!viewer.isRemoving());
        QCOMPARE(viewer.count(), 1);
        QCOMPARE(testing::shownToasts().at(0).message, u"Photo unhidden"_s);
        QTRY_VERIFY(!ids(serviceList(u"get_hidden_photos_in_group"_s)).contains(goaPhoto(3)));

        // Taking out the only photo closes the viewer.
        viewer.confirmDelete();
        QCOMPARE(closed.count(), 1);
        // The last photo stays in the model while the viewer closes, so the pages are not emptied
        // under a view that is still on screen.
        QCOMPARE(viewer.count(), 1);
    }

    void restoreNeedsNoDialogAndFailuresShowAToast()
    {
        QVERIFY(signInFresh(kAsha, u"face-asha"_s));
        ClusterController cluster;
        cluster.onInit({{u"groupId"_s, kGoa}});
        QTRY_VERIFY(!cluster.isLoading() && cluster.member());
        auto deleted = cluster.photosFor(GroupSection::deletedPhotos);
        QCOMPARE(deleted.size(), 1);
        // The invented second photo keeps the viewer open: with the deleted photo alone, restoring
        // it would close the viewer and not bring the count to 1.
        auto inputs = inputsFor(deleted + QList<PhotoModel>{photo(7)}, 0);
        inputs.groupId = kGoa;
        inputs.canHidePhotos = cluster.canHidePhotos();
        FullScreenViewerController viewer(std::move(inputs));
        QSignalSpy confirm(&viewer, &FullScreenViewerController::deleteConfirmationRequested);
        QVERIFY(viewer.isDeleted());

        QVERIFY(rpcFault(u"toggle_photo_deleted"_s, 500));
        viewer.requestDelete();
        // The photo is already deleted, so requestDelete() restores it straight away instead of
        // asking.
        QCOMPARE(confirm.count(), 0);
        QTRY_VERIFY(!viewer.isRemoving());
        // The viewer keeps its change; the service said no.
        QCOMPARE(viewer.count(), 1);
        QTRY_VERIFY(!testing::shownToasts().isEmpty());
        QStringList messages;
        // Both toasts are looked up by text, since the order of the success and the failure
        // message does not matter here.
        for (const auto &toast : testing::shownToasts())
            messages << toast.message;
        QVERIFY2(messages.contains(u"Something went wrong on our end. Please try again later."_s),
                 qPrintable(messages.join(u" | "_s)));
        QVERIFY(messages.contains(u"Photo restored"_s));
        // The service still counts photo 4 as deleted, which shows that the refused call changed
        // nothing there.
        QCOMPARE(ids(serviceList(u"get_deleted_photos_in_group"_s)), QStringList{goaPhoto(4)});
    }

    void viewOnlyMemberHasOnlyTheFavourite()
    {
        QVERIFY(signInFresh(kChloe, u"face-chloe"_s));
        ClusterController cluster;
        cluster.onInit({{u"groupId"_s, kGoa}});
        QTRY_VERIFY(!cluster.isLoading() && cluster.member());
        const auto mine = cluster.photosFor(GroupSection::myPhotos);
        QCOMPARE(ids(mine), QStringList{goaPhoto(1)});
        auto inputs = inputsFor(mine, 0);
        inputs.groupId = kGoa;
        inputs.canHidePhotos = cluster.canHidePhotos();
        FullScreenViewerController viewer(std::move(inputs));
        QVERIFY(viewer.hasActions());
        QVERIFY(!viewer.canHidePhotos());

        // Neither the viewer nor the page asks the service to hide or delete.
        QVERIFY(rpcFault(u"toggle_photo_hidden"_s, 500));
        // The two faults act as tripwires. A call to either procedure would use one up, so two
        // still pending after the four attempts below prove that no request was sent.
        QVERIFY(rpcFault(u"toggle_photo_deleted"_s, 500));
        viewer.toggleHidden();
        viewer.requestDelete();
        testing::awaitBlocking(cluster.toggleHidden(goaPhoto(1)));
        testing::awaitBlocking(cluster.toggleDeleted(goaPhoto(1)));
        QCOMPARE(devserver::pendingFaults(), 2);
        QCOMPARE(viewer.count(), 1);
        // Removes the unused faults, so they cannot hit a later test.
        QVERIFY(devserver::clearFaults());

        QVERIFY(viewer.isFavourite());
        viewer.toggleFavourite();
        QTRY_VERIFY(cluster.photosFor(GroupSection::myFavourites).isEmpty());
    }

private:
    // The name only picks the section: one containing "hidden" reads the hidden photos, any other
    // the deleted ones. It reads the first 40 from the service and not from the page's controller,
    // so the checks see what is really stored.
    static QList<PhotoModel> serviceList(const QString &procedure)
    {
        auto call =
            GroupPhotos::sectionPage(kGoa,
                                     procedure.contains(u"hidden"_s) ? GroupSection::hiddenPhotos
                                                                     : GroupSection::deletedPhotos,
                                     40, 0, supabase::CancelToken());
        return testing::awaitBlocking(std::move(call));
    }
    static QList<PhotoModel> allPhotos()
    {
        auto call =
            GroupPhotos::folderPage(kGoa, u"__all_photos__"_s, 40, 0, supabase::CancelToken());
        return testing::awaitBlocking(std::move(call));
    }

    // Handed to initServices() for the whole run, so it has to live as long as the test object and
    // not just one test.
    QTemporaryDir m_dataDir;
};

QTEST_MAIN(TestViewerActions)

#include "tst_viewer_actions.moc"
