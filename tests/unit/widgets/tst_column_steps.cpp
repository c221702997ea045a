#include "widgets/grid_column_steps.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

int modifiersFrom(const QString &letters)
{
    Qt::KeyboardModifiers modifiers;
    if (letters.contains(u'C'))
        modifiers |= Qt::ControlModifier;
    if (letters.contains(u'S'))
        modifiers |= Qt::ShiftModifier;
    if (letters.contains(u'A'))
        modifiers |= Qt::AltModifier;
    if (letters.contains(u'K'))
        modifiers |= Qt::KeypadModifier;
    return modifiers.toInt();
}

int keyFrom(const QString &name)
{
    if (name == "+"_L1)
        return Qt::Key_Plus;
    if (name == "="_L1)
        return Qt::Key_Equal;
    if (name == "-"_L1)
        return Qt::Key_Minus;
    return Qt::Key_A;
}

// Plays a script of ";"-separated events on `steps`: "d ID X Y" (finger down), "m ID X Y"
// (move), "u ID" (up), "w DELTA MODS" (wheel), "k KEY MODS" (key), where MODS holds C(trl),
// S(hift), A(lt), K(eypad) or "-". Returns one "1"/"0" per wheel or key event: whether it was
// taken.
QString play(GridColumnSteps &steps, const QString &script)
{
    QString taken;
    for (const QString &event : script.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = event.simplified().split(u' ');
        const QString op = parts.at(0);
        if (op == "d"_L1)
            steps.pointerDown(parts.at(1).toInt(),
                              {parts.at(2).toDouble(), parts.at(3).toDouble()});
        else if (op == "m"_L1)
            steps.pointerMoved(parts.at(1).toInt(),
                               {parts.at(2).toDouble(), parts.at(3).toDouble()});
        else if (op == "u"_L1)
            steps.pointerUp(parts.at(1).toInt());
        else if (op == "w"_L1)
            taken += steps.wheel(parts.at(1).toInt(), modifiersFrom(parts.at(2))) ? u'1' : u'0';
        else if (op == "k"_L1)
            taken +=
                steps.keyPressed(keyFrom(parts.at(1)), modifiersFrom(parts.at(2))) ? u'1' : u'0';
        else
            qFatal("unknown event %s", qPrintable(event));
    }
    return taken;
}

} // namespace

class TestColumnSteps final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAtInitialColumns_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("columns");
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("first step") << 2 << 2;
        QTest::newRow("last step") << 7 << 7;
        QTest::newRow("not a step: second step") << 6 << 3;
    }

    void startsAtInitialColumns()
    {
        QFETCH(int, initial);
        QFETCH(int, columns);
        GridColumnSteps steps({2, 3, 4, 5, 7}, initial);
        QCOMPARE(steps.columnCount(), columns);
        QCOMPARE(GridColumnSteps().columnCount(), 3);
    }

    void pinchAndSpread_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("changes");
        QTest::newRow("spread 1.46: 2") << u"d 1 0 0; d 2 100 0; m 2 146 0"_s << 2 << 1;
        QTest::newRow("spread on at 2: nothing")
            << u"d 1 0 0; d 2 100 0; m 2 146 0; m 2 300 0; m 2 900 0"_s << 2 << 1;
        QTest::newRow("spread 1.4: nothing") << u"d 1 0 0; d 2 100 0; m 2 140 0"_s << 3 << 0;
        QTest::newRow("spread exactly 1.45: nothing")
            << u"d 1 0 0; d 2 0 100; m 2 0 145"_s << 3 << 0;
        QTest::newRow("pinch 0.64: 4") << u"d 1 0 0; d 2 100 0; m 2 64 0"_s << 4 << 1;
        QTest::newRow("pinch exactly 0.65: nothing") << u"d 1 0 0; d 2 100 0; m 2 65 0"_s << 3 << 0;
        QTest::newRow("pinch on: 5, 7, never further")
            << u"d 1 0 0; d 2 100 0; m 2 64 0; m 2 40 0; m 2 25 0; m 2 15 0; m 2 9 0; m 2 1 0"_s
            << 7 << 3;
        QTest::newRow("small moves do not add up")
            << u"d 1 0 0; d 2 100 0; m 2 110 0; m 2 120 0; m 2 130 0; m 2 140 0"_s << 3 << 0;
        QTest::newRow("both fingers move")
            << u"d 1 0 0; d 2 100 0; m 1 -30 0; m 2 120 0"_s << 2 << 1;
        QTest::newRow("diagonal distance") << u"d 1 0 0; d 2 60 80; m 2 90 120"_s << 2 << 1;
        QTest::newRow("lifting a finger starts a new baseline")
            << u"d 1 0 0; d 2 100 0; m 2 140 0; u 2; d 2 140 0; m 2 200 0"_s << 3 << 0;
        QTest::newRow("one finger left moves alone")
            << u"d 1 0 0; d 2 100 0; u 1; m 2 1000 0"_s << 3 << 0;
        QTest::newRow("a third finger keeps the baseline")
            << u"d 1 0 0; d 2 100 0; d 3 50 50; m 2 146 0"_s << 2 << 1;
        QTest::newRow("third finger ignored in distance")
            << u"d 1 0 0; d 2 100 0; d 3 50 50; m 3 900 900"_s << 3 << 0;
        QTest::newRow("first of three lifted: next two measured")
            << u"d 1 0 0; d 2 100 0; d 3 100 50; u 1; m 2 100 1"_s << 4 << 1;
        QTest::newRow("mouse alone never steps") << u"d 1 0 0; m 1 500 0; m 1 1 0; u 1"_s << 3 << 0;
        QTest::newRow("moves of points not down ignored")
            << u"m 1 0 0; m 2 500 0; d 1 0 0; m 2 900 0"_s << 3 << 0;
        QTest::newRow("pinch back after a spread")
            << u"d 1 0 0; d 2 100 0; m 2 150 0; m 2 90 0"_s << 3 << 2;
    }

    void pinchAndSpread()
    {
        QFETCH(QString, script);
        QFETCH(int, columns);
        QFETCH(int, changes);
        GridColumnSteps steps;
        QSignalSpy changed(&steps, &GridColumnSteps::columnCountChanged);
        play(steps, script);
        QCOMPARE(steps.columnCount(), columns);
        QCOMPARE(changed.count(), changes);
    }

    void wheelAndKeys_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("taken");
        QTest::newRow("ctrl wheel away: fewer") << u"w 120 C"_s << 2 << u"1"_s;
        QTest::newRow("ctrl wheel away twice: stops at 2") << u"w 120 C; w 120 C"_s << 2 << u"11"_s;
        QTest::newRow("ctrl wheel toward: more") << u"w -120 C"_s << 4 << u"1"_s;
        QTest::newRow("ctrl wheel toward: stops at 7")
            << u"w -360 C; w -120 C; w -120 C"_s << 7 << u"111"_s;
        QTest::newRow("plain wheel scrolls") << u"w 120 -; w -240 -"_s << 3 << u"00"_s;
        QTest::newRow("shift wheel scrolls") << u"w 120 S"_s << 3 << u"0"_s;
        QTest::newRow("ctrl alt wheel not taken") << u"w 120 CA"_s << 3 << u"0"_s;
        QTest::newRow("touchpad fractions add up")
            << u"w 30 C; w 30 C; w 30 C; w 30 C"_s << 2 << u"1111"_s;
        QTest::newRow("fractions short of a notch") << u"w 30 C; w 30 C; w 30 C"_s << 3 << u"111"_s;
        QTest::newRow("turning back counts afresh")
            << u"w 60 C; w -60 C; w -60 C"_s << 4 << u"111"_s;
        QTest::newRow("scrolling between forgets fractions")
            << u"w 60 C; w 60 -; w 60 C"_s << 3 << u"101"_s;
        QTest::newRow("two notches at once") << u"w 240 C"_s << 2 << u"1"_s;
        QTest::newRow("ctrl plus") << u"k + C"_s << 2 << u"1"_s;
        QTest::newRow("ctrl shift plus") << u"k + CS"_s << 2 << u"1"_s;
        QTest::newRow("ctrl equals") << u"k = C"_s << 2 << u"1"_s;
        QTest::newRow("ctrl keypad plus") << u"k + CK"_s << 2 << u"1"_s;
        QTest::newRow("ctrl minus") << u"k - C"_s << 4 << u"1"_s;
        QTest::newRow("ctrl minus to 7 and beyond")
            << u"k - C; k - C; k - C; k - C; k - C"_s << 7 << u"11111"_s;
        QTest::newRow("plus alone") << u"k + -; k - -"_s << 3 << u"00"_s;
        QTest::newRow("ctrl other key") << u"k a C"_s << 3 << u"0"_s;
        QTest::newRow("alt ctrl minus") << u"k - CA"_s << 3 << u"0"_s;
        QTest::newRow("keys and pinch share the steps")
            << u"k - C; d 1 0 0; d 2 100 0; m 2 64 0"_s << 5 << u"1"_s;
    }

    void wheelAndKeys()
    {
        QFETCH(QString, script);
        QFETCH(int, columns);
        QFETCH(QString, taken);
        GridColumnSteps steps;
        QCOMPARE(play(steps, script), taken);
        QCOMPARE(steps.columnCount(), columns);
    }
};

QTEST_GUILESS_MAIN(TestColumnSteps)
#include "tst_column_steps.moc"
