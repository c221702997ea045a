/*
 * Checks QR codes from the layout arithmetic up to the painted picture. The fit test pins how many
 * device pixels a module gets and where the code sits. The refusal test covers texts that cannot
 * be encoded. The drawing test paints an item into an image, works out the expected colour of
 * every pixel from the same matrix and layout functions, then reads the text back with a decoder.
 * Since that test takes its expectations from the layout function, the literal numbers of the fit
 * test are what hold the layout itself in place.
 */
#include "utils/helpers.h"
#include "utils/qr_matrix.h"
#include "widgets/qr_code_item.h"

#include "qr_reader.h"

#include <QPainter>
#include <QTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kDomain = u"lumivast.app"_s;

/// The item painted the way its texture is: white first, the painter scaled by the ratio, the
/// item's origin `shift` (in item units) from the picture's.
QImage paintAt(QrCodeItem &item, QSizeF logicalSize, qreal ratio, QPointF shift = {})
{
    item.setSize(logicalSize);
    // Rounded up and one pixel larger, so a margin stays beyond the item where stray painting
    // would show: 224 units at 1.25 make 280 pixels, the image 281.
    QImage image(int(std::ceil((logicalSize.width() + shift.x()) * ratio)) + 1,
                 int(std::ceil((logicalSize.height() + shift.y()) * ratio)) + 1,
                 QImage::Format_RGB32);
    // Must precede the painter, which takes its scale from the image's ratio. The shift below is
    // therefore in item units: 0.3 at 1.25 moves the origin by 0.375 device pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(shift);
    item.paint(&painter);
    painter.end();
    // Back to 1, so that callers treat the result as plain device pixels.
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace

class TestQrCode final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsWholeDevicePixelsPerModule_data()
    {
        QTest::addColumn<int>("matrix");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("module");
        QTest::addColumn<QPoint>("offset");
        // 21 modules plus 4 of quiet zone on each side: 29 per side.
        QTest::addRow("exact multiple") << 21 << QSize(87, 87) << 3 << QPoint(0, 0);
        // 100 / 29 gives 3 pixels per module, 87 in all; the 13 left over halve to 6, the odd
        // pixel going to the far side.
        QTest::addRow("rest split evenly") << 21 << QSize(100, 100) << 3 << QPoint(6, 6);
        QTest::addRow("wide: centred across") << 21 << QSize(200, 100) << 3 << QPoint(56, 6);
        // The narrower side decides: 60 / 29 gives 2, so 58 pixels are used and the offsets are
        // (60 - 58) / 2 = 1 and (150 - 58) / 2 = 46.
        QTest::addRow("tall: centred down") << 21 << QSize(60, 150) << 2 << QPoint(1, 46);
        QTest::addRow("one pixel per module") << 21 << QSize(29, 29) << 1 << QPoint(0, 0);
        // Where not even one pixel per module fits, the offsets are expected to be zero too, not
        // half of the room.
        QTest::addRow("too small") << 21 << QSize(28, 28) << 0 << QPoint(0, 0);
        QTest::addRow("no matrix") << 0 << QSize(100, 100) << 0 << QPoint(0, 0);
        QTest::addRow("no room") << 21 << QSize(0, 100) << 0 << QPoint(0, 0);
    }
    void fitsWholeDevicePixelsPerModule()
    {
        QFETCH(int, matrix);
        QFETCH(QSize, pixels);
        QFETCH(int, module);
        QFETCH(QPoint, offset);
        const QrLayout layout = QrLayout::fit(matrix, pixels.width(), pixels.height());
        QCOMPARE(layout.modulePixels, module);
        QCOMPARE(QPoint(layout.offsetX, layout.offsetY), offset);
    }

    void refusesWhatNoCodeCanHold()
    {
        QVERIFY(!QrMatrix::encode(QString()).has_value());
        // Level M holds at most 2331 bytes.
        QVERIFY(!QrMatrix::encode(QString(2400, u'a')).has_value());
        // Lowercase letters are outside QR's compact alphanumeric set, so each costs a full byte
        // and the length equals the byte count. The largest symbol, version 40, has 17 + 4 * 40 =
        // 177 modules per side.
        const auto largest = QrMatrix::encode(QString(2331, u'a'));
        QVERIFY(largest.has_value());
        QCOMPARE(largest->size(), 177);

        QrCodeItem item;
        item.setText(QString(2400, u'a'));
        QVERIFY(!item.valid());
        QCOMPARE(item.moduleCount(), 0);
        const QImage blank = paintAt(item, QSizeF(224, 224), 1);
        QCOMPARE(blank.convertToFormat(QImage::Format_Grayscale8).pixelColor(112, 112),
                 QColor(Qt::white));
        QVERIFY(testing::decodeQrCodes(blank).isEmpty());
    }

    void drawsEveryModuleOnWholeDevicePixelsAndScans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("shift");
        const QList<std::pair<const char *, QString>> texts{
            {"invite", Helpers::buildInviteUrl(u"11112222"_s, kDomain)},
            {"empty code", Helpers::buildInviteUrl(QString(), kDomain)},
            {"long", Helpers::buildInviteUrl(QString(120, u'7'), kDomain)},
        };
        for (const auto &[name, text] : texts) {
            for (const QSizeF size : {QSizeF(224, 224), QSizeF(130, 130), QSizeF(301, 250)}) {
                for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
                    QTest::addRow("%s %gx%g @%g", name, size.width(), size.height(), ratio)
                        << text << size << ratio << QPointF();
                }
            }
        }
        // An item that starts between device pixels still draws on whole ones.
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            // The fractions differ per axis, so the two can round differently: at ratio 2 the
            // origin is (0.6, 1.4) and the first whole pixel (1, 2).
            QTest::addRow("invite shifted @%g", ratio)
                << texts.first().second << QSizeF(224, 224) << ratio << QPointF(0.3, 0.7);
        }
    }
    void drawsEveryModuleOnWholeDevicePixelsAndScans()
    {
        QFETCH(QString, text);
        QFETCH(QSizeF, size);
        QFETCH(qreal, ratio);
        QFETCH(QPointF, shift);
        QrCodeItem item;
        item.setText(text);
        QVERIFY(item.valid());
        const auto matrix = QrMatrix::encode(text);
        QVERIFY(matrix.has_value());
        QCOMPARE(item.moduleCount(), matrix->size());

        const QImage image =
            paintAt(item, size, ratio, shift).convertToFormat(QImage::Format_RGB32);
        // The first whole device pixel at or after the item's origin, and the room from there.
        const QPointF origin = shift * ratio;
        const QPoint start(int(std::ceil(origin.x())), int(std::ceil(origin.y())));
        // Room lost by rounding the start up is taken off before fitting. At ratio 1 with shift
        // 0.3 the start is 1, so 224 - 0.7 leaves 223 whole pixels.
        const QrLayout fitted = QrLayout::fit(
            matrix->size(), int(std::floor(size.width() * ratio - (start.x() - origin.x()))),
            int(std::floor(size.height() * ratio - (start.y() - origin.y()))));
        QVERIFY(fitted.modulePixels >= 1);
        QrLayout layout = fitted;
        layout.offsetX += start.x();
        layout.offsetY += start.y();
        const int module = layout.modulePixels;
        const int quiet = QrMatrix::kQuietZone;
        const int symbolStart = quiet * module;
        const int symbolEnd = (quiet + matrix->size()) * module;
        // Each pixel is pure black inside a dark module and pure white everywhere else: no
        // blending at the edges, no module off by a pixel, the quiet zone clear.
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            const int inY = y - layout.offsetY;
            for (int x = 0; x < image.width(); ++x) {
                const int inX = x - layout.offsetX;
                const bool inSymbol =
                    inX >= symbolStart && inX < symbolEnd && inY >= symbolStart && inY < symbolEnd;
                // The range check comes first, so only indexes inside the matrix are asked for.
                // With 3 pixels per module and a quiet zone of 4, the symbol starts at 12: pixels
                // 12 to 14 give module 0, pixel 15 gives module 1.
                const bool dark =
                    inSymbol && matrix->isDark(inX / module - quiet, inY / module - quiet);
                const QRgb expected = dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                if (row[x] != expected) {
                    QFAIL(qPrintable(u"pixel (%1, %2) is #%3, expected %4"_s.arg(x)
                                         .arg(y)
                                         .arg(uint(row[x] & 0xffffff), 6, 16, QChar(u'0'))
                                         .arg(dark ? u"black"_s : u"white"_s)));
                }
            }
        }
        // Exactly one code must be found, carrying the unchanged text.
        QCOMPARE(testing::decodeQrCodes(image), QStringList{text});
    }
};

QTEST_MAIN(TestQrCode)

#include "tst_qr_code.moc"
