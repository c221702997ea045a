/*
 * Checks the theme's colour table and its fonts. The dark palette is compared slot by slot with
 * literal #AARRGGBB values, and blending is tested at both ends, in between and for a t outside 0
 * to 1. Most blends use palettes filled with a single colour, so one expected value serves all
 * slots; another test gives the slots different colours to catch mixed-up indexes. The font test
 * calls loadFonts() first, because the family names and the application font it then checks depend
 * on it.
 */
#include "theme/theme_assets.h"
#include "theme/zide_colors.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

ZideColors filled(const QColor &color)
{
    std::array<QColor, ZideColors::kCount> colors;
    colors.fill(color);
    return ZideColors(colors);
}

} // namespace

class TestTheme final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void darkColorsInOrder_data();
    void darkColorsInOrder();
    void lerpEnds();
    void lerpMidpoint_data();
    void lerpMidpoint();
    void lerpClampsT();
    void lerpKeepsSlotsApart();
    void bundledFontsLoad();
};

void TestTheme::darkColorsInOrder_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("expected"); // #AARRGGBB

    // The position in this list is the slot number, so reordering the slots of ZideColors means
    // reordering these strings too.
    const QStringList expected{
        u"#ff28c840"_s, u"#ffffbd2e"_s, u"#ff00d4ff"_s, u"#ff0f0f0f"_s, u"#ff111111"_s,
        u"#ff141414"_s, u"#2600ff87"_s, u"#ff00ff87"_s, u"#ff00d4ff"_s, u"#6600ff87"_s,
        u"#6600d4ff"_s, u"#ff111111"_s, u"#ff0d0d0d"_s,
    };
    for (int slot = 0; slot < expected.size(); ++slot)
        QTest::addRow("slot %d", slot) << slot << expected[slot];
}

void TestTheme::darkColorsInOrder()
{
    QFETCH(int, slot);
    QFETCH(QString, expected);
    const ZideColors dark = ZideColors::dark();
    QCOMPARE(dark.colors().size(), ZideColors::kCount);
    // HexArgb keeps the alpha in the name; the plain form would drop it and hide a change from
    // #2600ff87 to #ff00ff87.
    QCOMPARE(dark.colors().at(slot).name(QColor::HexArgb), expected);
    QCOMPARE(dark.at(ZideColors::Slot(slot)), dark.colors().at(slot));
}

void TestTheme::lerpEnds()
{
    const ZideColors from = ZideColors::dark();
    const ZideColors to = filled(QColor(10, 20, 30, 40));
    QCOMPARE(ZideColors::lerp(from, to, 0.0), from);
    QCOMPARE(ZideColors::lerp(from, to, 1.0), to);
    QVERIFY(!(ZideColors::lerp(from, to, 0.5) == from));
}

void TestTheme::lerpMidpoint_data()
{
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QColor>("to");
    QTest::addColumn<double>("t");
    QTest::addColumn<QColor>("expected");

    // 127.5 has to round up to 128.
    QTest::newRow("black to white, half")
        << QColor(0, 0, 0) << QColor(255, 255, 255) << 0.5 << QColor(128, 128, 128);
    QTest::newRow("quarter") << QColor(0, 100, 200) << QColor(100, 0, 0) << 0.25
                             << QColor(25, 75, 150);
    QTest::newRow("alpha blends too")
        << QColor(0, 255, 135, 0) << QColor(0, 255, 135, 200) << 0.5 << QColor(0, 255, 135, 100);
    // Qt::transparent is black with alpha 0, and colour and alpha blend separately: 255 × 0.4 =
    // 102, 135 × 0.4 = 54, alpha 102.
    QTest::newRow("transparent to opaque green")
        << QColor(Qt::transparent) << QColor(0, 255, 135) << 0.4 << QColor(0, 102, 54, 102);
}

void TestTheme::lerpMidpoint()
{
    QFETCH(QColor, from);
    QFETCH(QColor, to);
    QFETCH(double, t);
    QFETCH(QColor, expected);
    const QList<QColor> blended = ZideColors::lerp(filled(from), filled(to), t).colors();
    for (const QColor &color : blended)
        QCOMPARE(color.rgba(), expected.rgba());
}

void TestTheme::lerpClampsT()
{
    const ZideColors from = filled(QColor(0, 0, 0));
    const ZideColors to = filled(QColor(200, 200, 200));
    QCOMPARE(ZideColors::lerp(from, to, -1.0), from);
    QCOMPARE(ZideColors::lerp(from, to, 2.0), to);
}

void TestTheme::lerpKeepsSlotsApart()
{
    // Each slot blends with the same slot of the other instance, never a neighbour.
    std::array<QColor, ZideColors::kCount> a;
    std::array<QColor, ZideColors::kCount> b;
    for (int i = 0; i < ZideColors::kCount; ++i) {
        // Red carries the slot index and is equal on both sides, so it survives the blend; mixing
        // slots 3 and 4 would disturb it. Green goes from 0 to 200, hence 100 halfway.
        a[i] = QColor(i, 0, 0);
        b[i] = QColor(i, 200, 0);
    }
    const QList<QColor> blended = ZideColors::lerp(ZideColors(a), ZideColors(b), 0.5).colors();
    for (int i = 0; i < ZideColors::kCount; ++i)
        QCOMPARE(blended[i], QColor(i, 100, 0));
}

void TestTheme::bundledFontsLoad()
{
    QVERIFY(ThemeAssets::loadFonts());
    const QStringList families = QFontDatabase::families();
    const ThemeAssets &assets = ThemeAssets::instance();
    for (const QString &family : {assets.bodyFamily(), assets.displayFamily(), assets.iconFamily()})
        QVERIFY2(families.contains(family), qPrintable(family));
    QVERIFY(QFontDatabase::styles(assets.bodyFamily()).contains(u"Bold"_s));
    // Loading also has to make the body family the application's default font.
    QCOMPARE(QGuiApplication::font().family(), assets.bodyFamily());
}

// The font database needs a GUI application, which QTEST_MAIN creates here.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
