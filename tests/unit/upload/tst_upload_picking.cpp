// Collecting photos for an upload: the folder scan, the bucket rules for adding, de-duplicating,
// naming and removing, drops, and the photo upload controller's own bookkeeping.
#include "controllers/photo_upload_controller.h"
#include "controllers/upload_bucket_set.h"
#include "services/camera_service.h"

#include "await_blocking.h"
#include "shown_toasts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Creates missing parent folders and a file of `size` zero bytes. Two files of the same size
// therefore have the same content too, which the de-duplication tests depend on. A failed QVERIFY
// marks the test as failed but, by default, returns from this helper alone.
void writeFile(const QString &path, qint64 size = 10)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

// Collects the message of every shown toast, whatever its kind, in the reverse of the order that
// shownToasts() gives.
QStringList infoToasts()
{
    QStringList messages;
    for (const testing::ShownToast &toast : testing::shownToasts())
        messages.prepend(toast.message);
    return messages;
}

// Keeps the order of the buckets, so one comparison checks their names, number and position
// together.
QStringList bucketNames(const UploadBucketSet &set)
{
    QStringList names;
    for (const UploadBucket &bucket : set.buckets())
        names.append(bucket.name);
    return names;
}

// Goes through fromJson() with just these two fields. Buckets seeded from such a folder are
// addressed by the same id, such as f1.
GroupFolder folder(const QString &id, const QString &name)
{
    return GroupFolder::fromJson({{u"folder_id"_s, id}, {u"name"_s, name}});
}

} // namespace

// Folder tests work on real files below `m_dir`, which all tests share. init() clears old toasts
// and cleanup() empties the directory, so tests can reuse names without seeing each other's files.
class TestUploadPicking : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    /// A folder of `count` photos named 01.jpg, 02.jpg, … plus whatever `extras` names.
    QString photoFolder(const QString &relative, int count, const QStringList &extras = {})
    {
        // The number is padded to two digits, 1 becoming 01, so that sorting by name gives the
        // numeric order even past 9.
        for (int i = 1; i <= count; ++i)
            writeFile(path(u"%1/%2.jpg"_s.arg(relative).arg(i, 2, 10, QChar(u'0'))));
        // An extra may contain a slash: sub/inner.jpg also creates the folder sub, because
        // writeFile() makes the parents.
        for (const QString &extra : extras)
            writeFile(path(relative + u'/' + extra));
        // With a count of 0 and no extras, nothing above has created the folder.
        QDir().mkpath(path(relative));
        return path(relative);
    }

    // Waits until the drop has been handled, folder scans included, so that tests can compare the
    // buckets directly on the next line.
    void drop(UploadBucketSet &set, const QStringList &paths)
    {
        testing::awaitBlocking(set.handleDroppedPaths(paths));
    }

private Q_SLOTS:
    // Toasts are kept outside the bucket sets, so those of an earlier test or data row would
    // otherwise turn up in infoToasts().
    void init()
    {
        QVERIFY(testing::dismissAllToasts());
        QVERIFY(m_dir.isValid());
    }
    // QtTest also calls this after a failed or skipped test, so leftovers do not reach the next
    // one.
    void cleanup()
    {
        QDir dir(m_dir.path());
        // The filter has to name hidden and system entries, or files such as .hidden.jpg and
        // dangling links would stay behind.
        for (const QString &entry :
             dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            QFileInfo info(dir.filePath(entry));
            // isDir() is also true for a link to a folder. Such a link is removed as a file, so
            // the folder it points to is not emptied through it.
            if (info.isDir() && !info.isSymLink()) {
                // One test takes every permission away from its folder, which could then not be
                // listed for removal. This is done for top-level folders alone, so a test that
                // locks a folder must place it directly in `m_dir`.
                QFile::setPermissions(info.filePath(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QDir(info.filePath()).removeRecursively();
            } else {
                QFile::remove(info.filePath());
            }
        }
    }

    // A name counts by its last extension, in upper or lower case. Hidden files, subfolders and
    // links are left out.
    void scanKeepsDirectPhotosOnly()
    {
        // The folder x.jpg has a photo's name and holds a photo, and archive.jpg.zip has .jpg in
        // the middle. Neither may appear in the result.
        const QString scanned = photoFolder(
            u"scan"_s, 0,
            {u"a.jpg"_s, u"B.JPEG"_s, u"c.png"_s, u"d.webp"_s, u"e.HEIC"_s, u"f.heif"_s, u"g.bmp"_s,
             u"h.gif"_s, u".hidden.jpg"_s, u"Thumbs.db"_s, u"DESKTOP.INI"_s, u"notes.txt"_s,
             u"noextension"_s, u"archive.jpg.zip"_s, u"sub/inner.jpg"_s, u"x.jpg/inside.png"_s});
        // Both links lead to something usable, a photo and a folder of photos, so they are missing
        // from the result because they are links.
        QVERIFY(QFile::link(path(u"scan/a.jpg"_s), path(u"scan/link.jpg"_s)));
        QVERIFY(QFile::link(photoFolder(u"elsewhere"_s, 2), path(u"scan/linked-folder"_s)));

        // The order matters in the comparison: B.JPEG comes before a.jpg because upper-case
        // letters sort before lower-case ones.
        QStringList expected;
        for (const char *name :
             {"B.JPEG", "a.jpg", "c.png", "d.webp", "e.HEIC", "f.heif", "g.bmp", "h.gif"})
            expected.append(path(u"scan/"_s + QLatin1StringView(name)));
        QCOMPARE(CameraService::scanFolder(scanned), expected);
        // The same listing, from the background worker.
        QCOMPARE(testing::awaitBlocking(CameraService::scanFolderForImages(scanned)), expected);
    }

    void scanOfAnUnlistableFolderIsEmpty()
    {
        QVERIFY(CameraService::scanFolder(path(u"missing"_s)).isEmpty());
        writeFile(path(u"plain.jpg"_s));
        // The path is an existing photo but not a folder, so there is nothing to list.
        QVERIFY(CameraService::scanFolder(path(u"plain.jpg"_s)).isEmpty());
        // Root can list a folder whatever its permissions. The skip stands after the two checks
        // above so that these still run for root.
        if (::geteuid() == 0)
            QSKIP("permissions do not stop root from listing a folder");
        const QString locked = photoFolder(u"locked"_s, 3);
        // An empty permission set removes read, write and execute rights for everyone. cleanup()
        // gives the owner's rights back.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
        QVERIFY(CameraService::scanFolder(locked).isEmpty());
    }

    void seedsBucketsFromTheGroupsFolders()
    {
        UploadBucketSet set;
        // The all-photos entry does not add a second main bucket: three folders give three
        // buckets. Tests that seed without this entry still find All Photos at index 0.
        set.seed({GroupFolder::allPhotos(3), folder(u"f1"_s, u"Ceremony"_s),
                  folder(u"f2"_s, u"Party"_s)});
        QCOMPARE(bucketNames(set), (QStringList{u"All Photos"_s, u"Ceremony"_s, u"Party"_s}));
        QCOMPARE(set.buckets().at(1).kind, UploadBucketKind::dbFolder);
        QCOMPARE(set.buckets().at(1).folderId, std::optional<QString>(u"f1"_s));
        QCOMPARE(set.activeBucketId(), UploadBucket::kAllPhotosId);
        // Existing folders cannot be removed; unknown buckets cannot be made active.
        set.removeBucket(u"f1"_s);
        set.removeBucket(UploadBucket::kAllPhotosId);
        QCOMPARE(set.buckets().size(), 3);
        // A refused switch returns false and leaves the active bucket as it was.
        QVERIFY(!set.setActiveBucket(u"nope"_s));
        QCOMPARE(set.activeBucketId(), UploadBucket::kAllPhotosId);
    }

    // The paths need not exist, since images are told from other files by extension alone. One of
    // them ends in .PNG to cover upper case.
    void addingPhotosToBuckets_data()
    {
        QTest::addColumn<QStringList>("first");  // into the all-photos bucket, silently
        QTest::addColumn<QStringList>("second"); // into folder f1, announced
        QTest::addColumn<QStringList>("inFolder");
        QTest::addColumn<QStringList>("toasts");
        const QString a = u"/p/a.jpg"_s, b = u"/p/b.PNG"_s, c = u"/p/c.jpg"_s;
        QTest::newRow("new photos")
            << QStringList{} << QStringList{a, b} << QStringList{a, b} << QStringList{};
        // Three images are repeats and two files are not images. One toast appears, and the
        // repeats take precedence over the other files.
        QTest::newRow("already in another bucket, counted")
            << QStringList{a, b, c} << QStringList{a, b, c, u"/p/x.txt"_s, u"/p/y.txt"_s}
            << QStringList{} << QStringList{u"3 images already added, skipped"_s};
        // The repeat is skipped without holding back the new photo beside it.
        QTest::newRow("one already added") << QStringList{a} << QStringList{a, b} << QStringList{b}
                                           << QStringList{u"1 image already added, skipped"_s};
        QTest::newRow("not images: no dot, other extensions")
            << QStringList{} << QStringList{u"/p/README"_s, u"/p/x.txt"_s, c} << QStringList{c}
            << QStringList{u"2 files skipped (not images)"_s};
        // The last dot of this path is in the folder p.d, so an extension cut from the whole path
        // would be wrong.
        QTest::newRow("a dotted folder is no extension")
            << QStringList{} << QStringList{u"/p.d/README"_s} << QStringList{}
            << QStringList{u"1 file skipped (not images)"_s};
        QTest::newRow("nothing") << QStringList{} << QStringList{} << QStringList{}
                                 << QStringList{u"No photos found in dropped items."_s};
    }
    void addingPhotosToBuckets()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QStringList, inFolder);
        QFETCH(QStringList, toasts);
        UploadBucketSet set;
        set.seed({folder(u"f1"_s, u"Ceremony"_s)});
        // The last argument turns the toast off. An announced call with an empty list would show
        // the message from the "nothing" row and spoil the rows whose first list is empty.
        set.addImagesToBucket(first, UploadBucket::kAllPhotosId, false);
        // Starts after the first call, so it counts the signals of the second one alone.
        QSignalSpy changed(&set, &UploadBucketSet::changed);
        set.addImagesToBucket(second, u"f1"_s);
        QCOMPARE(set.buckets().at(1).paths, inFolder);
        QCOMPARE(set.buckets().at(0).paths, first);
        // Two new photos still give a single signal, and a call that adds nothing gives none.
        QCOMPARE(changed.size(), inFolder.isEmpty() ? 0 : 1);
        QCOMPARE(infoToasts(), toasts);
    }

    // An unknown bucket id does not lose the photo: it is registered in the first bucket instead.
    void pathOfAVanishedBucketGoesToTheFirst()
    {
        UploadBucketSet set;
        set.registerPath(u"/p/a.jpg"_s, u"local_9"_s);
        QCOMPARE(set.buckets().first().paths, QStringList{u"/p/a.jpg"_s});
        QVERIFY(set.isRegistered(u"/p/a.jpg"_s));
    }

    void droppingFolderOfPhotosMakesActiveBucket()
    {
        UploadBucketSet set;
        // The scan leaves out desktop.ini, so 12 of the 13 files are counted.
        drop(set, {photoFolder(u"Holiday"_s, 12, {u"desktop.ini"_s})});
        QCOMPARE(bucketNames(set), (QStringList{u"All Photos"_s, u"Holiday"_s}));
        const UploadBucket &bucket = set.buckets().at(1);
        QCOMPARE(bucket.id, u"local_0"_s);
        QCOMPARE(bucket.kind, UploadBucketKind::local);
        QCOMPARE(bucket.paths.size(), 12);
        // The scan has ended by the time drop() returns, and the flag must be back to false.
        QVERIFY(!bucket.scanning);
        QCOMPARE(bucket.sourceFolderPath, std::optional<QString>(path(u"Holiday"_s)));
        // A drop that consists of a folder alone switches to its new bucket.
        QCOMPARE(set.activeBucketId(), u"local_0"_s);
        QCOMPARE(set.visibleBucketPaths(), bucket.paths);
        QVERIFY(infoToasts().isEmpty());

        // The same folder again is not a second bucket.
        drop(set, {path(u"Holiday"_s)});
        QCOMPARE(set.buckets().size(), 2);
    }

    void droppedFoldersOfOneNameGetNumbered()
    {
        UploadBucketSet set;
        // The name is trimmed to "trip (2)", which takes that number before the folders arrive.
        set.createLocalBucket(u"  trip (2) "_s);
        drop(set, {photoFolder(u"one/Trip"_s, 1), photoFolder(u"two/Trip"_s, 1),
                   photoFolder(u"three/TRIP"_s, 1)});
        // Names are compared without regard to case. The first Trip is free; the second finds Trip
        // and "trip (2)" taken and becomes "Trip (3)"; TRIP finds all three taken and becomes
        // "TRIP (4)", keeping its own capitals.
        QCOMPARE(bucketNames(set), (QStringList{u"All Photos"_s, u"trip (2)"_s, u"Trip"_s,
                                                u"Trip (3)"_s, u"TRIP (4)"_s}));
        // The typed bucket took local_0 and the three folders local_1 to local_3, so the last one
        // dropped is active.
        QCOMPARE(set.activeBucketId(), u"local_3"_s);
    }

    void droppingAnEmptyFolderLeavesNoBucket()
    {
        UploadBucketSet set;
        // The photo in sub does not help: the scan stays in the dropped folder itself, which holds
        // just a text file.
        drop(set, {photoFolder(u"Empty"_s, 0, {u"notes.txt"_s, u"sub/a.jpg"_s})});
        QCOMPARE(bucketNames(set), QStringList{u"All Photos"_s});
        QCOMPARE(infoToasts(), QStringList{u"\"Empty\" is empty, no images found"_s});
        // Forgotten, so it can be dropped again once it has photos.
        writeFile(path(u"Empty/a.jpg"_s));
        drop(set, {path(u"Empty"_s)});
        QCOMPARE(bucketNames(set), (QStringList{u"All Photos"_s, u"Empty"_s}));
    }

    void droppedFilesGoWhereTheRulesSay()
    {
        // photoFolder() creates both files and returns their folder, to which the first file name
        // is appended.
        const QStringList loose{photoFolder(u"loose"_s, 2).append(u"/01.jpg"_s),
                                path(u"loose/02.jpg"_s)};
        UploadBucketSet set;
        // Makes Picked the active bucket, at index 1 after All Photos.
        set.createLocalBucket(u"Picked"_s);
        drop(set, loose);
        QCOMPARE(set.buckets().at(1).paths, loose); // alone: the active bucket

        UploadBucketSet mixed;
        mixed.createLocalBucket(u"Picked"_s);
        // The same two files can be used again because each set keeps its own record of registered
        // paths.
        drop(mixed, QStringList(loose) << photoFolder(u"Dinner"_s, 3));
        QCOMPARE(mixed.buckets().at(0).paths, loose); // with a folder: all photos
        QVERIFY(mixed.buckets().at(1).paths.isEmpty());
        QCOMPARE(mixed.buckets().at(2).paths.size(), 3);
        QCOMPARE(mixed.activeBucketId(), u"local_0"_s); // files came too: no switch
    }

    void droppingNothingUsable()
    {
        UploadBucketSet set;
        // A path that does not exist is neither a file nor a folder, so the drop ends with the
        // same message as an empty one.
        drop(set, {path(u"gone.jpg"_s)});
        QCOMPARE(infoToasts(), QStringList{u"No photos found in dropped items."_s});
        // Web addresses are left out, and a local file comes back as a plain path with its space
        // intact.
        QCOMPARE(UploadBucketSet::localPaths(
                     {QUrl(u"https://x/a.jpg"_s), QUrl::fromLocalFile(u"/p/a b.jpg"_s)}),
                 QStringList{u"/p/a b.jpg"_s});
    }

    void removingABucketForgetsItsPathsAndFolder()
    {
        UploadBucketSet set;
        drop(set, {photoFolder(u"Trip"_s, 2)});
        set.createLocalBucket(u"Other"_s);
        // Creating Other made it active. Switching back means that the active bucket is the one
        // removed, after which All Photos takes over and not Other.
        set.setActiveBucket(u"local_0"_s);
        QSignalSpy unregistered(&set, &UploadBucketSet::pathUnregistered);
        set.removeBucket(u"local_0"_s);
        // One signal for each of the two photos in the removed bucket.
        QCOMPARE(unregistered.size(), 2);
        QCOMPARE(set.pathCount(), 0);
        QCOMPARE(bucketNames(set), (QStringList{u"All Photos"_s, u"Other"_s}));
        QCOMPARE(set.activeBucketId(), UploadBucket::kAllPhotosId);
        drop(set, {path(u"Trip"_s)}); // the folder may come back
        QCOMPARE(bucketNames(set), (QStringList{u"All Photos"_s, u"Other"_s, u"Trip"_s}));

        set.createLocalBucket(u"   "_s); // ignored
        QCOMPARE(set.buckets().size(), 3);
        // The main bucket stays even when everything is cleared, so the set still has a place for
        // photos.
        set.clearAllBuckets();
        QCOMPARE(bucketNames(set), QStringList{u"All Photos"_s});
        QCOMPARE(set.activeBucketId(), UploadBucket::kAllPhotosId);
    }

    void initialPathsAreDeduplicatedBySize()
    {
        const QString first = path(u"init/first.jpg"_s);
        const QString twin = path(u"init/twin.jpg"_s);
        const QString other = path(u"init/other.jpg"_s);
        writeFile(first, 1'234'567);
        // Equal size and zero-filled like the first file, so this is a true copy.
        writeFile(twin, 1'234'567);
        writeFile(other, 99);
        QStringList initial{first, path(u"init/missing.jpg"_s), twin, other};
        for (int i = 0; i < 45; ++i) { // spans several batches
            initial.append(path(u"init/n%1.jpg"_s.arg(i)));
            // Sizes run from 1000 to 1044, so none of these files can be taken for a copy of
            // another.
            writeFile(initial.last(), 1000 + i);
        }
        PhotoUploadController controller;
        controller.onInit({{u"groupId"_s, u"g1"_s}, {u"initialPaths"_s, initial}});
        // 49 paths go in; the missing file and the twin drop out, which leaves 47. The macro waits
        // because the batches go on after onInit() has returned.
        QTRY_COMPARE(controller.selectedPaths().size(), 47);
        QCOMPARE(controller.selectedPaths().mid(0, 2), (QStringList{first, other}));
        QCOMPARE(controller.bucketSet().buckets().first().paths, controller.selectedPaths());
        QCOMPARE(controller.groupId(), u"g1"_s);

        controller.removeImage(0);
        // The twin was not kept, so no other photo holds this size and it is forgotten.
        QVERIFY(!controller.seenSizes().contains(1'234'567));
        QVERIFY(!controller.bucketSet().isRegistered(first));
        controller.removeImage(99); // ignored
        controller.removeImageByPath(other);
        QCOMPARE(controller.selectedPaths().size(), 45);
        QVERIFY(!controller.seenSizes().contains(99));

        // A dropped folder's photos join the selection and leave it with their bucket.
        testing::awaitBlocking(controller.bucketSet().handleDroppedPaths({photoFolder(u"F"_s, 2)}));
        // Both files in F are 10 zero bytes, yet both are counted: photos from a dropped folder
        // are not compared by content here.
        QCOMPARE(controller.selectedPaths().size(), 47);
        controller.removeBucket(u"local_0"_s);
        QCOMPARE(controller.selectedPaths().size(), 45);

        // Selection, known sizes and bucket paths have to be emptied together, or later photos
        // would be checked against ones already gone.
        controller.clearAllBuckets();
        QVERIFY(controller.selectedPaths().isEmpty());
        QVERIFY(controller.seenSizes().isEmpty());
        QCOMPARE(controller.bucketSet().pathCount(), 0);
    }

    void equalSizesAreComparedByContent()
    {
        // Camera photos of one byte size are common; only equal content is a copy.
        const auto write = [this](const QString &name, char fill) {
            // Files differ by fill byte but share the length of 1000, so size alone cannot tell
            // them apart.
            const QString file = path(u"same/"_s + name);
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile out(file);
            // A plain check instead of QVERIFY, whose bare return would not compile in a lambda
            // that returns a string.
            if (out.open(QIODevice::WriteOnly))
                out.write(QByteArray(1000, fill));
            return file;
        };
        // Gives the digest as lower-case hex text, the form in which knownHashes() holds it.
        const auto md5 = [](char fill) {
            return QString::fromLatin1(
                QCryptographicHash::hash(QByteArray(1000, fill), QCryptographicHash::Md5).toHex());
        };
        const QString a = write(u"a.jpg"_s, 'a');
        const QString b = write(u"b.jpg"_s, 'b');
        const QString copyOfA = write(u"a-copy.jpg"_s, 'a');
        const QString c = write(u"c.jpg"_s, 'c');
        PhotoUploadController controller;
        controller.onInit(
            {{u"groupId"_s, u"g1"_s}, {u"initialPaths"_s, QStringList{a, b, copyOfA, c}}});
        // b and c stay although their size is already known; the copy of a is dropped, and the
        // others keep their order.
        QTRY_COMPARE(controller.selectedPaths(), (QStringList{a, b, c}));
        // The digests read on the way are kept for the upload, which needs them.
        QCOMPARE(controller.knownHashes().value(a), md5('a'));
        QCOMPARE(controller.knownHashes().value(b), md5('b'));
        QCOMPARE(controller.knownHashes().value(c), md5('c'));

        // Removing one of several photos of a size keeps the size for the others.
        controller.removeImageByPath(b);
        // A removed photo takes its digest with it.
        QVERIFY(!controller.knownHashes().contains(b));
        QVERIFY(controller.seenSizes().contains(1000));
        // The copy is refused again because a is still selected, while b is accepted as new and
        // goes to the end.
        testing::awaitBlocking(controller.addImagePathsBatched({copyOfA, b}));
        QCOMPARE(controller.selectedPaths(), (QStringList{a, c, b}));
    }

    void aFrozenSetTakesNoChanges()
    {
        UploadBucketSet set;
        set.seed({folder(u"f1"_s, u"Existing"_s)});
        const QString one = path(u"frozen/one.jpg"_s);
        const QString two = path(u"frozen/two.jpg"_s);
        writeFile(one);
        writeFile(two);
        set.createLocalBucket(u"Trip"_s);
        set.addImagesToBucket({one}, u"local_0"_s, false);
        // A snapshot of the set, compared after the frozen calls to show that none of them left a
        // trace.
        const QVariantList before = set.values();
        // Clears the toasts so that the check below sees just those shown by the frozen calls.
        QVERIFY(testing::dismissAllToasts());

        // Each call from here to the drop would change an unfrozen set, and all of them are
        // ignored without a toast.
        set.setFrozen(true);
        set.registerPath(two, UploadBucket::kAllPhotosId);
        set.unregisterPath(one);
        set.addImagesToBucket({two}, UploadBucket::kAllPhotosId);
        set.createLocalBucket(u"Late"_s);
        set.removeBucket(u"local_0"_s);
        set.removeAllPaths();
        set.clearAllBuckets();
        // Covers both ways of dropping at once, a loose file and a folder with photos.
        drop(set, {two, photoFolder(u"frozen/dropped"_s, 2)});
        QCOMPARE(set.values(), before);
        QCOMPARE(set.pathCount(), 1);
        QVERIFY(testing::shownToasts().isEmpty());
        // Looking around and recording the service's folder stay possible.
        QVERIFY(set.setActiveBucket(u"f1"_s));
        // The last bucket is Trip, created after the seeded f1. Its folder id can still be filled
        // in while the set is frozen.
        set.setFolderId(u"local_0"_s, u"server-1"_s);
        QCOMPARE(set.buckets().last().folderId, std::optional(u"server-1"_s));

        set.setFrozen(false);
        // The file ignored above is now accepted, so the count goes from 1 to 2.
        set.addImagesToBucket({two}, UploadBucket::kAllPhotosId, false);
        QCOMPARE(set.pathCount(), 2);
    }
};

QTEST_MAIN(TestUploadPicking)

#include "tst_upload_picking.moc"
