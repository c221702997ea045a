#include "services/image_cache.h"

#include <QTest>

class TestImageCache : public QObject
{
    Q_OBJECT

    static QImage image(int side) { return QImage(side, side, QImage::Format_ARGB32); }

private Q_SLOTS:
    void evictsLeastRecentlyUsedByCount()
    {
        ImageCache cache;
        cache.setLimits(2, 1 << 30);
        cache.insert(u"a"_qs, image(4));
        cache.insert(u"b"_qs, image(4));
        QVERIFY(!cache.find(u"a"_qs).isNull()); // a is now the most recent
        cache.insert(u"c"_qs, image(4));
        QCOMPARE(cache.count(), 2);
        QVERIFY(cache.find(u"b"_qs).isNull());
        QVERIFY(!cache.find(u"a"_qs).isNull());
    }

    void evictsByBytesAndRefusesOversizedImages()
    {
        ImageCache cache;
        const qint64 oneImage = image(10).sizeInBytes();
        cache.setLimits(100, oneImage * 2);
        cache.insert(u"a"_qs, image(10));
        cache.insert(u"b"_qs, image(10));
        cache.insert(u"c"_qs, image(10));
        QCOMPARE(cache.count(), 2);
        QCOMPARE(cache.bytes(), oneImage * 2);
        cache.insert(u"huge"_qs, image(100));
        QVERIFY(cache.find(u"huge"_qs).isNull());
        QCOMPARE(cache.count(), 2);
    }

    void replacingAKeyKeepsTheByteCountRight()
    {
        ImageCache cache;
        cache.setLimits(10, 1 << 30);
        cache.insert(u"a"_qs, image(10));
        cache.insert(u"a"_qs, image(20));
        QCOMPARE(cache.count(), 1);
        QCOMPARE(cache.bytes(), image(20).sizeInBytes());
        cache.setLimits(0, 0);
        QCOMPARE(cache.count(), 0);
        QCOMPARE(cache.bytes(), 0);
    }
};

QTEST_MAIN(TestImageCache)
#include "tst_image_cache.moc"
