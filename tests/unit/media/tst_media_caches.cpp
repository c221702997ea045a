#include "services/image_cache.h"
#include "services/lru_cache.h"
#include "services/media_disk_cache.h"
#include "services/media_image_provider.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray jpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

} // namespace

class TestMediaCaches final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lruDropsTheOldestStoredPastItsCapacity()
    {
        LruCache<QString, QByteArray> cache(200);
        for (int i = 0; i < 200; ++i)
            cache.put(u"k%1"_s.arg(i), QByteArray::number(i));
        QCOMPARE(cache.length(), 200);
        // Storing k0 again makes it the newest, so k1 is now the oldest.
        cache.put(u"k0"_s, "again");
        cache.put(u"k200"_s, "200");
        QCOMPARE(cache.length(), 200);
        QVERIFY(cache.contains(u"k0"_s));
        QVERIFY(!cache.contains(u"k1"_s));
        QCOMPARE(cache.value(u"k0"_s), QByteArray("again"));
        // Reading does not refresh: k2 is dropped next.
        QVERIFY(cache.value(u"k2"_s).has_value());
        cache.put(u"k201"_s, "201");
        QVERIFY(!cache.contains(u"k2"_s));
        cache.remove(u"k3"_s);
        QCOMPARE(cache.length(), 199);
        QVERIFY(!cache.value(u"k3"_s).has_value());
    }

    void lruAt201EntriesDropsTheFirst()
    {
        LruCache<QString, QByteArray> cache(200);
        for (int i = 0; i < 201; ++i)
            cache.put(u"k%1"_s.arg(i), "v");
        QCOMPARE(cache.length(), 200);
        QVERIFY(!cache.contains(u"k0"_s));
        QVERIFY(cache.contains(u"k1"_s));
        QVERIFY(cache.contains(u"k200"_s));
    }

    // Other people's pictures: the folders holding them are the owner's alone, also when an
    // older run left one open.
    void theCacheFolderIsTheOwnersOnly()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath(u"cache/media"_s);
        const QString old = dir.filePath(u"old"_s);
        QVERIFY(QDir().mkpath(old));
        QVERIFY(QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup));
        for (const QString &folder : {fresh, old}) {
            MediaDiskCache cache(folder, 1000);
            const QFileDevice::Permissions others =
                QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
            QCOMPARE(QFile::permissions(folder) & others, QFileDevice::Permissions());
            QVERIFY(QFile::permissions(folder) & QFileDevice::WriteOwner);
        }
    }

    void diskCacheEvictsTheLeastRecentlyUsedAtItsBound()
    {
        QTemporaryDir dir;
        MediaDiskCache cache(dir.path(), 3000);
        const QByteArray kilobyte(1000, 'x');
        cache.insert(u"https://h/media/a.jpg"_s, kilobyte);
        cache.insert(u"https://h/media/b.jpg"_s, kilobyte);
        cache.insert(u"https://h/media/c.jpg"_s, kilobyte);
        QCOMPARE(cache.bytes(), 3000);
        // Using "a" makes "b" the least recently used.
        QCOMPARE(cache.find(u"https://h/media/a.jpg"_s), kilobyte);
        cache.insert(u"https://h/media/d.jpg"_s, kilobyte);
        QCOMPARE(cache.count(), 3);
        QVERIFY(cache.bytes() <= 3000);
        QVERIFY(!cache.contains(u"https://h/media/b.jpg"_s));
        QVERIFY(cache.contains(u"https://h/media/a.jpg"_s));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);

        // Larger than the whole bound: not stored, nothing else pushed out.
        cache.insert(u"https://h/media/huge.jpg"_s, QByteArray(3001, 'y'));
        QVERIFY(!cache.contains(u"https://h/media/huge.jpg"_s));
        QCOMPARE(cache.count(), 3);

        // A smaller bound evicts at once.
        cache.setMaxBytes(1000);
        QCOMPARE(cache.count(), 1);
        QVERIFY(cache.contains(u"https://h/media/d.jpg"_s));
    }

    void diskCacheKeepsItsFilesAcrossRestartsAndDropsDamagedOnes()
    {
        QTemporaryDir dir;
        {
            MediaDiskCache cache(dir.path(), 10'000);
            cache.insert(u"k1"_s, "one");
            cache.insert(u"k2"_s, "two");
        }
        // An interrupted write leaves a dotted temporary file behind.
        QFile leftover(dir.filePath(u"abc.Xy12"_s));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("partial");
        leftover.close();

        MediaDiskCache reopened(dir.path(), 10'000);
        QCOMPARE(reopened.count(), 2);
        QCOMPARE(reopened.find(u"k1"_s), QByteArray("one"));
        QVERIFY(!QFile::exists(leftover.fileName()));

        // A file cut short behind the cache's back is a miss, not bad bytes.
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.resize(1);
        }
        QVERIFY(!reopened.find(u"k2"_s).has_value());
        QVERIFY(!reopened.contains(u"k2"_s));
    }

    void memoryCacheHoldsFiftyPicturesAndAHundredMebibytes()
    {
        ImageCache &cache = ImageCache::instance();
        cache.clear();
        cache.setLimits(50, 104'857'600);
        QImage small(10, 10, QImage::Format_ARGB32);
        for (int i = 0; i < 51; ++i)
            cache.insert(u"small%1"_s.arg(i), small);
        QCOMPARE(cache.count(), 50);
        QVERIFY(cache.find(u"small0"_s).isNull());
        QVERIFY(!cache.find(u"small50"_s).isNull());

        // 4000 × 2000 × 4 bytes = 32 MB each: the fourth pushes the oldest out by bytes.
        cache.clear();
        QImage big(4000, 2000, QImage::Format_ARGB32);
        for (int i = 0; i < 4; ++i)
            cache.insert(u"big%1"_s.arg(i), big);
        QCOMPARE(cache.count(), 3);
        QVERIFY(cache.bytes() <= 104'857'600);
        QVERIFY(cache.find(u"big0"_s).isNull());
        cache.clear();
    }

    void decodesAtTheShownSizeNeverLarger_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<MediaImageProvider::Fit>("fit");
        using enum MediaImageProvider::Fit;
        // Covers the box with the aspect kept, as a cropped tile needs.
        QTest::newRow("wide into a square")
            << QSize(2400, 1000) << QSize(200, 200) << QSize(480, 200) << Cover;
        QTest::newRow("tall into a square")
            << QSize(1080, 1350) << QSize(216, 216) << QSize(216, 270) << Cover;
        QTest::newRow("width only")
            << QSize(2400, 1000) << QSize(600, 0) << QSize(600, 250) << Cover;
        QTest::newRow("never enlarged")
            << QSize(100, 50) << QSize(400, 400) << QSize(100, 50) << Cover;
        QTest::newRow("no size asked") << QSize(640, 480) << QSize() << QSize(640, 480) << Cover;
        // A whole photo on a screen-size page: no larger than the page in either direction.
        QTest::newRow("contained, landscape on a wide page")
            << QSize(1600, 1200) << QSize(1280, 800) << QSize(1067, 800) << Contain;
        QTest::newRow("contained, portrait on a wide page")
            << QSize(1200, 1600) << QSize(1280, 800) << QSize(600, 800) << Contain;
        QTest::newRow("contained, panorama on a wide page")
            << QSize(2400, 1000) << QSize(1280, 800) << QSize(1280, 533) << Contain;
        QTest::newRow("contained, never enlarged")
            << QSize(600, 400) << QSize(1280, 800) << QSize(600, 400) << Contain;
        QTest::newRow("contained, height only")
            << QSize(1200, 1600) << QSize(0, 800) << QSize(600, 800) << Contain;
    }

    void decodesAtTheShownSizeNeverLarger()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        QFETCH(MediaImageProvider::Fit, fit);
        QString error;
        const QImage image = MediaImageProvider::decode(jpeg(picture), requested, &error, fit);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), expected);
    }

    // The app's decoder may take up to 2 GiB (the compressor needs it), so a picture from outside
    // is judged by its header before it is decoded. One bit a pixel keeps these cheap to make.
    void picturesBeyondTheBoundsAreRefusedFromTheirHeader_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("widest side allowed") << QSize(16384, 16) << true;
        QTest::newRow("one pixel wider") << QSize(16385, 16) << false;
        QTest::newRow("one pixel taller") << QSize(16, 16385) << false;
        QTest::newRow("just under 100 megapixels") << QSize(10000, 10000) << true;
        QTest::newRow("just over 100 megapixels") << QSize(10000, 10001) << false;
    }

    void picturesBeyondTheBoundsAreRefusedFromTheirHeader()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, decoded);
        QImageReader::setAllocationLimit(2048);
        QImage mono(picture, QImage::Format_Mono);
        mono.fill(0);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(mono.save(&buffer, "PNG"));
        mono = QImage();
        QString error;
        const QImage image = MediaImageProvider::decode(png, QSize(), &error);
        QCOMPARE(!image.isNull(), decoded);
        QCOMPARE(error.isEmpty(), decoded);
    }

    void badBytesGiveAReason()
    {
        QString error;
        QVERIFY(MediaImageProvider::decode("not a picture", QSize(10, 10), &error).isNull());
        QVERIFY(!error.isEmpty());
    }

    void roundedCropFillsTheBoxWithTransparentCorners_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("covering, wide") << QSize(480, 200) << QSize(200, 200) << QSize(200, 200);
        QTest::newRow("covering, tall") << QSize(216, 270) << QSize(216, 216) << QSize(216, 216);
        // Never enlarged: the crop keeps the box's aspect at the picture's own size.
        QTest::newRow("smaller") << QSize(100, 50) << QSize(100, 100) << QSize(50, 50);
    }

    void roundedCropFillsTheBoxWithTransparentCorners()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(QSize, expected);
        QImage source(picture, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        // A marker column at the centre shows the crop is centred, not taken from the left.
        const int centre = picture.width() / 2;
        for (int y = 0; y < picture.height(); ++y)
            source.setPixelColor(centre, y, Qt::red);

        const QImage rounded = MediaImageProvider::roundedCrop(source, box, 8);
        QCOMPARE(rounded.size(), expected);
        const QRect r = rounded.rect();
        for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            QCOMPARE(qAlpha(rounded.pixel(corner)), 0);
        QCOMPARE(qAlpha(rounded.pixel(r.center())), 255);
        QCOMPARE(rounded.pixelColor(rounded.width() / 2, rounded.height() / 2), QColor(Qt::red));
        QCOMPARE(rounded.pixelColor(1, rounded.height() / 2), QColor(Qt::darkCyan));
    }

    void sourceCarriesTheWholeAddress()
    {
        QCOMPARE(MediaImageProvider::sourceFor(QString()), QString());
        const QString url = u"http://127.0.0.1:1/media/demo/a b.jpg?exp=1&sig=a+b/c%3D"_s;
        const QString source = MediaImageProvider::sourceFor(url);
        QVERIFY(source.startsWith(u"image://media/"_s));
        const QString id = source.mid(QStringLiteral("image://media/").size());
        QVERIFY(!id.contains(u'?') && !id.contains(u'/') && !id.contains(u'%'));
        QCOMPARE(
            QString::fromUtf8(QByteArray::fromBase64(
                id.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
            url);

        const QString rounded = MediaImageProvider::sourceFor(url, 8);
        QCOMPARE(rounded, source + u".r8"_s);
        // Contained and covering decodes of one address are different pictures.
        const QString contained =
            MediaImageProvider::sourceFor(url, 0, MediaImageProvider::Fit::Contain);
        QCOMPARE(contained, source + u".c"_s);
    }
};

QTEST_GUILESS_MAIN(TestMediaCaches)

#include "tst_media_caches.moc"
