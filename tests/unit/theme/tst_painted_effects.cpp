#include "widgets/effects/gradient_label.h"
#include "widgets/effects/radial_glow.h"
#include "widgets/effects/soft_glow.h"
#include "widgets/effects/spinner_arc.h"
#include "widgets/vector_image.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

/// What an item paints at its own size, on transparent.
QImage paintedBy(QQuickPaintedItem &item, QSize size)
{
    item.setSize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

/// The columns of `image` that have any pixel more than half opaque: first and last, or -1.
std::pair<int, int> inkedColumns(const QImage &image)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 128) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

/// The most opaque pixel of column `x`.
QColor strongestIn(const QImage &image, int x)
{
    QColor best = Qt::transparent;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y).alpha() > best.alpha())
            best = image.pixelColor(x, y);
    }
    return best;
}

/// A transparent image with an opaque white square of `side` centred in it.
QImage squareIn(int size, int side)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect((size - side) / 2, (size - side) / 2, side, side, Qt::white);
    return image;
}

} // namespace

class TestPaintedEffects final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void radialGlowFadesFromCentreToInscribedEllipse()
    {
        RadialGlow glow;
        glow.setColor(QColor(0, 255, 135, 128));
        const QImage image = paintedBy(glow, QSize(400, 200));
        const QColor centre = image.pixelColor(200, 100);
        QVERIFY2(std::abs(centre.alpha() - 128) <= 4, qPrintable(QString::number(centre.alpha())));
        QVERIFY(centre.green() > 240 && centre.red() < 10);
        // Halfway to the edge along either axis the alpha is about half.
        for (const QPoint p : {QPoint(300, 100), QPoint(200, 50)})
            QVERIFY2(std::abs(image.pixelColor(p).alpha() - 64) <= 10,
                     qPrintable(QString::number(image.pixelColor(p).alpha())));
        // Beyond the inscribed ellipse nothing is painted.
        for (const QPoint p : {QPoint(2, 2), QPoint(397, 197), QPoint(360, 30)})
            QCOMPARE(image.pixelColor(p).alpha(), 0);
    }

    void spinnerArcLeavesTheUpperLeftQuarterOpen()
    {
        SpinnerArc arc;
        arc.setColor(Qt::green);
        arc.setStrokeWidth(4);
        const QImage image = paintedBy(arc, QSize(40, 40));
        // Radius 18 around (20, 20): drawn at twelve, three, six and nine o'clock...
        for (const QPoint p : {QPoint(20, 2), QPoint(38, 20), QPoint(20, 38), QPoint(2, 20)})
            QVERIFY2(image.pixelColor(p).alpha() > 200,
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        // ...and not between nine and twelve, nor inside the ring.
        QCOMPARE(image.pixelColor(7, 7).alpha(), 0);
        QCOMPARE(image.pixelColor(20, 20).alpha(), 0);
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
    }

    void gradientLabelRunsFromStartToEndColour()
    {
        GradientLabel label;
        QFont font;
        font.setPixelSize(40);
        label.setFont(font);
        label.setStartColor(QColor(0, 255, 0));
        label.setEndColor(QColor(0, 0, 255));
        label.setText(u"IIIIIIII"_s);
        QVERIFY(label.implicitWidth() > 40);
        QCOMPARE(label.implicitHeight(), std::ceil(QFontMetricsF(font).height()));
        const QImage image = paintedBy(label, QSize(static_cast<int>(label.implicitWidth()),
                                                    static_cast<int>(label.implicitHeight())));
        const auto [first, last] = inkedColumns(image);
        QVERIFY(first >= 0 && last > first + 20);
        // Opaque strokes, green at the left end and blue at the right, nothing else in them.
        const QColor left = strongestIn(image, first + 1);
        const QColor right = strongestIn(image, last - 1);
        QVERIFY2(left.green() > 200 && left.blue() < 60, qPrintable(left.name()));
        QVERIFY2(right.blue() > 200 && right.green() < 60, qPrintable(right.name()));
        QCOMPARE(left.red(), 0);

        label.setText(QString());
        QCOMPARE(label.implicitWidth(), 0.0);
        const QImage empty = paintedBy(label, QSize(40, 40));
        QCOMPARE(inkedColumns(empty).first, -1);
    }

    void vectorImageStretchesTheSvgOverTheItem()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"half.svg"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Left half red, right half transparent, in a 10 × 10 view box.
        file.write("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10' width='10' "
                   "height='10'><rect x='0' y='0' width='5' height='10' fill='#ff0000'/></svg>");
        file.close();
        VectorImage image;
        image.setSource(QUrl::fromLocalFile(path));
        const QImage painted = paintedBy(image, QSize(80, 20));
        for (const QPoint p : {QPoint(2, 2), QPoint(37, 17), QPoint(20, 10)})
            QCOMPARE(painted.pixelColor(p), QColor(255, 0, 0));
        for (const QPoint p : {QPoint(43, 2), QPoint(77, 17)})
            QCOMPARE(painted.pixelColor(p).alpha(), 0);

        image.setSource(QUrl::fromLocalFile(dir.filePath(u"missing.svg"_s)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not be drawn"_s));
        const QImage missing = paintedBy(image, QSize(80, 20));
        QCOMPARE(inkedColumns(missing).first, -1);
    }

    void softGlowOfNothingIsNothing()
    {
        QImage empty(60, 60, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        const QImage glow = SoftGlow::glowOf(empty, 10, 0.5, Qt::green);
        QCOMPARE(glow.size(), empty.size());
        for (int y = 0; y < glow.height(); ++y)
            for (int x = 0; x < glow.width(); ++x)
                QCOMPARE(qAlpha(glow.pixel(x, y)), 0);
    }

    void softGlowFallsOffWithinItsRadius()
    {
        const QColor color(0, 255, 135, 200);
        const QImage glow = SoftGlow::glowOf(squareIn(80, 20), 12, 0.0, color);
        // Inside the square the blurred alpha stays near full, in the colour given.
        const QColor inside = glow.pixelColor(40, 40);
        QVERIFY2(inside.alpha() > 150, qPrintable(QString::number(inside.alpha())));
        QVERIFY(inside.green() > 240 && inside.red() < 10);
        // At the edge about half, fading outwards, the same on every side.
        const int edge = qAlpha(glow.pixel(30, 40));
        QVERIFY2(edge > 70 && edge < 130, qPrintable(QString::number(edge)));
        QCOMPARE(qAlpha(glow.pixel(49, 40)), qAlpha(glow.pixel(30, 40)));
        QCOMPARE(qAlpha(glow.pixel(40, 30)), qAlpha(glow.pixel(30, 40)));
        QVERIFY(qAlpha(glow.pixel(24, 40)) < edge);
        QVERIFY(qAlpha(glow.pixel(24, 40)) > 0);
        // Further than the radius from the square, nothing.
        QCOMPARE(qAlpha(glow.pixel(30 - 13, 40)), 0);
        QCOMPARE(qAlpha(glow.pixel(2, 2)), 0);
    }

    void spreadStrengthensTheGlow()
    {
        const QImage soft = SoftGlow::glowOf(squareIn(80, 20), 12, 0.0, Qt::white);
        const QImage spread = SoftGlow::glowOf(squareIn(80, 20), 12, 0.5, Qt::white);
        QVERIFY(qAlpha(spread.pixel(26, 40)) > qAlpha(soft.pixel(26, 40)));
        QCOMPARE(qAlpha(spread.pixel(40, 40)), 255);
    }
};

QTEST_MAIN(TestPaintedEffects)
#include "tst_painted_effects.moc"
