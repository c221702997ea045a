// Redacted forms of personal values for log lines: they never contain the value.
#include "utils/redact.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestRedact final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void phone_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("redacted");
        QTest::newRow("E.164") << u"+919876500001"_s << u"…01"_s;
        QTest::newRow("spaces and dashes") << u"+1 555-555-0142"_s << u"…42"_s;
        QTest::newRow("one digit") << u"+7"_s << u"…"_s;
        QTest::newRow("empty") << QString() << u"…"_s;
    }

    void phone()
    {
        QFETCH(QString, phone);
        QFETCH(QString, redacted);
        QCOMPARE(Redact::phone(phone), redacted);
    }

    void id_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("redacted");
        QTest::newRow("uuid") << u"6f1c2d0e-8a4b-4c1e-9f3a-2b7d5e9c1a40"_s << u"…1a40"_s;
        QTest::newRow("short id") << u"u-2"_s << u"…"_s;
        QTest::newRow("seven characters") << u"abcdefg"_s << u"…"_s;
    }

    void id()
    {
        QFETCH(QString, id);
        QFETCH(QString, redacted);
        QCOMPARE(Redact::id(id), redacted);
    }

    void nameKeepsOnlyItsLength()
    {
        QCOMPARE(Redact::name(u"Priya Nair"_s), u"<10 chars>"_s);
        QCOMPARE(Redact::name(QString()), u"<0 chars>"_s);
        QVERIFY(!Redact::name(u"A"_s).contains(u'A'));
    }
};

QTEST_GUILESS_MAIN(TestRedact)

#include "tst_redact.moc"
