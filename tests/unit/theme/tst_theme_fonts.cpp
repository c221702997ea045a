#include "theme/theme_assets.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The program's way: registration started on a worker thread, finished by loadFonts(). (The
// synchronous way, without the early start, is unit_theme's.)
class TestThemeFonts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fontsRegisteredInTheBackgroundAreInUse()
    {
        ThemeAssets::startLoadingFonts();
        ThemeAssets::startLoadingFonts(); // a second start neither registers twice nor blocks
        QVERIFY(ThemeAssets::loadFonts());

        const ThemeAssets &assets = ThemeAssets::instance();
        const QStringList families = QFontDatabase::families();
        for (const QString &family :
             {assets.bodyFamily(), assets.displayFamily(), assets.iconFamily()}) {
            QVERIFY2(families.contains(family), qPrintable(family));
        }
        // Each bundled file registered once: ids are handed out from 0 in this fresh process.
        const qsizetype bundled =
            QDir(u":/fonts"_s).entryList({u"*.otf"_s, u"*.ttf"_s}, QDir::Files).size();
        QVERIFY(bundled > 0);
        QVERIFY(!QFontDatabase::applicationFontFamilies(int(bundled) - 1).isEmpty());
        QVERIFY(QFontDatabase::applicationFontFamilies(int(bundled)).isEmpty());
        QVERIFY(QFontDatabase::styles(assets.bodyFamily()).contains(u"Bold"_s));
        QCOMPARE(QGuiApplication::font().family(), assets.bodyFamily());
        QVERIFY(ThemeAssets::loadFonts());
    }
};

QTEST_MAIN(TestThemeFonts)
#include "tst_theme_fonts.moc"
