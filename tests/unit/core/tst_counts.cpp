#include "utils/counts.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestCounts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsTakeThePluralUnlessExactlyOne_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("noun");
        QTest::addColumn<QString>("plural");
        QTest::addColumn<QString>("counted");
        QTest::newRow("none") << qint64(0) << u"photo"_s << QString() << u"0 photos"_s;
        QTest::newRow("one") << qint64(1) << u"photo"_s << QString() << u"1 photo"_s;
        QTest::newRow("two") << qint64(2) << u"group"_s << QString() << u"2 groups"_s;
        QTest::newRow("eleven") << qint64(11) << u"upload"_s << QString() << u"11 uploads"_s;
        QTest::newRow("minus one") << qint64(-1) << u"photo"_s << QString() << u"-1 photos"_s;
        QTest::newRow("beyond 32 bits")
            << qint64(5'000'000'000) << u"byte"_s << QString() << u"5000000000 bytes"_s;
        QTest::newRow("own plural, one")
            << qint64(1) << u"person"_s << u"people"_s << u"1 person"_s;
        QTest::newRow("own plural, three")
            << qint64(3) << u"person"_s << u"people"_s << u"3 people"_s;
        QTest::newRow("capitalised") << qint64(1) << u"Photo"_s << QString() << u"1 Photo"_s;
    }

    void countsTakeThePluralUnlessExactlyOne()
    {
        QFETCH(qint64, count);
        QFETCH(QString, noun);
        QFETCH(QString, plural);
        QFETCH(QString, counted);
        QCOMPARE(Counts::of(count, noun, plural), counted);
        QCOMPARE(Counts::noun(count, noun, plural), counted.section(u' ', 1));
        // Screens reach the same rule through the QML singleton.
        if (count == int(count)) {
            CountsQml *qml = CountsQml::create(nullptr, nullptr);
            QCOMPARE(qml->of(int(count), noun, plural), counted);
            QCOMPARE(qml->noun(int(count), noun, plural), counted.section(u' ', 1));
        }
    }
};

QTEST_GUILESS_MAIN(TestCounts)
#include "tst_counts.moc"
