// The pause between typing and searching, and which replies still answer what is typed.
#include "utils/debounced_search.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class TestDebouncedSearch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thePauseSearchesTheLastTrimmedTextOnce()
    {
        QStringList searches;
        DebouncedSearch search(this, [&searches](const QString &query) { searches << query; });
        search.setText(u"g"_s);
        search.setText(u"  goa "_s);
        // Typing never searches at once.
        QVERIFY(searches.isEmpty());
        QCOMPARE(search.text(), u"  goa "_s);
        QCOMPARE(search.query(), u"goa"_s);
        QVERIFY(search.isActive());

        QTRY_COMPARE(searches, QStringList{u"goa"_s});
        QTest::qWait(DebouncedSearch::kDelayMs + 200);
        QCOMPARE(searches, QStringList{u"goa"_s});
    }

    void nothingIsSearchedWithoutAQuery_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("textAfter");
        QTest::newRow("blank text") << u"blank"_s << u"   "_s;
        QTest::newRow("stopped") << u"stop"_s << u"goa"_s;
        QTest::newRow("cleared") << u"clear"_s << QString();
    }

    void nothingIsSearchedWithoutAQuery()
    {
        QFETCH(QString, how);
        QFETCH(QString, textAfter);
        QStringList searches;
        DebouncedSearch search(this, [&searches](const QString &query) { searches << query; });
        search.setText(u"goa"_s);
        if (how == u"blank"_s)
            search.setText(u"   "_s);
        else if (how == u"stop"_s)
            search.stop();
        else
            search.clear();

        QCOMPARE(search.text(), textAfter);
        QTest::qWait(DebouncedSearch::kDelayMs + 200);
        QCOMPARE(searches, QStringList());
    }

    void noSearchOnceTheOwnerIsGone()
    {
        auto owner = std::make_unique<QObject>();
        QStringList searches;
        DebouncedSearch search(owner.get(),
                               [&searches](const QString &query) { searches << query; });
        search.setText(u"goa"_s);
        owner.reset();
        QTest::qWait(DebouncedSearch::kDelayMs + 200);
        QCOMPARE(searches, QStringList());
    }

    void aReplyIsCurrentWhileItsQueryIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("current");
        QTest::newRow("same") << u"goa"_s << u"goa"_s << true;
        QTest::newRow("spaces around") << u" goa  "_s << u"goa"_s << true;
        QTest::newRow("typed on") << u"goa trip"_s << u"goa"_s << false;
        QTest::newRow("typed back") << u"go"_s << u"goa"_s << false;
        QTest::newRow("other case") << u"Goa"_s << u"goa"_s << false;
        QTest::newRow("cleared") << QString() << u"goa"_s << false;
    }

    void aReplyIsCurrentWhileItsQueryIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, asked);
        QFETCH(bool, current);
        DebouncedSearch search(this, [](const QString &) {});
        search.setText(typed);
        QCOMPARE(search.isCurrent(asked), current);
    }
};

QTEST_MAIN(TestDebouncedSearch)

#include "tst_debounced_search.moc"
