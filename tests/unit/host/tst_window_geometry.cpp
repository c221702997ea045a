// Logical window rectangles scaled to physical pixels by the monitor's DPI, truncated.
#include "platform/windows/dpi_scale.h"

#include <QRect>
#include <QTest>

class TestWindowGeometry final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scaledRect_data();
    void scaledRect();
    void win32ScaleIsExactAtUnevenDpi_data();
    void win32ScaleIsExactAtUnevenDpi();
};

void TestWindowGeometry::scaledRect_data()
{
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QRect>("expected");

    const QPoint origin(10, 10);
    const QSize size(1280, 720);
    QTest::newRow("100 %") << origin << size << 96 << QRect(10, 10, 1280, 720);
    QTest::newRow("125 %") << origin << size << 120 << QRect(12, 12, 1600, 900);
    QTest::newRow("150 %") << origin << size << 144 << QRect(15, 15, 1920, 1080);
    QTest::newRow("175 %") << origin << size << 168 << QRect(17, 17, 2240, 1260);
    QTest::newRow("200 %") << origin << size << 192 << QRect(20, 20, 2560, 1440);
    // x.25, x.5 and x.75 products all drop their fraction, never round up.
    QTest::newRow("125 % fractional")
        << QPoint(1, 3) << QSize(1283, 719) << 120 << QRect(1, 3, 1603, 898);
    QTest::newRow("150 % fractional")
        << QPoint(11, 13) << QSize(1281, 721) << 144 << QRect(16, 19, 1921, 1081);
    QTest::newRow("175 % fractional")
        << QPoint(3, 5) << QSize(1001, 333) << 168 << QRect(5, 8, 1751, 582);
    // A monitor left of or above the primary one has negative coordinates: toward zero, not
    // toward minus infinity.
    QTest::newRow("150 % negative origin")
        << QPoint(-7, -1) << size << 144 << QRect(-10, -1, 1920, 1080);
}

void TestWindowGeometry::scaledRect()
{
    QFETCH(QPoint, origin);
    QFETCH(QSize, size);
    QFETCH(int, dpi);
    QFETCH(QRect, expected);

    const win32::WindowRect physical = win32::ScaleToPhysical(
        {origin.x(), origin.y(), size.width(), size.height()}, static_cast<unsigned>(dpi));
    QCOMPARE(QRect(physical.x, physical.y, physical.width, physical.height), expected);
}

void TestWindowGeometry::win32ScaleIsExactAtUnevenDpi_data()
{
    QTest::addColumn<int>("logical");
    QTest::addColumn<unsigned>("dpi");
    QTest::addColumn<int>("expected");

    // Custom scaling gives DPIs such as 110 or 101, whose factor over 96 has no exact binary
    // form: multiplying by it gives 494.999... and 504.999..., one pixel short once truncated.
    QTest::newRow("110 dpi, whole product") << 432 << 110u << 495;
    QTest::newRow("101 dpi, whole product") << 480 << 101u << 505;
    QTest::newRow("110 dpi, fraction dropped") << 433 << 110u << 496; // 496.15
}

void TestWindowGeometry::win32ScaleIsExactAtUnevenDpi()
{
    QFETCH(int, logical);
    QFETCH(unsigned, dpi);
    QFETCH(int, expected);

    QCOMPARE(win32::ScaleToPhysical(logical, dpi), expected);
}

QTEST_APPLESS_MAIN(TestWindowGeometry)

#include "tst_window_geometry.moc"
