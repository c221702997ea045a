#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "routes/route_notifier.h"

#include <QSignalSpy>
#include <QTest>

class TestNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Navigator::instance().replaceAll(AppPages::kSplash); }

    void unknownRouteOpensNotFoundWithTheSplashScreen()
    {
        auto &nav = Navigator::instance();
        nav.push(u"/no-such-screen"_qs, {{u"id"_qs, 7}});
        QCOMPARE(nav.currentRoute(), u"/notfound"_qs);
        QCOMPARE(nav.currentArguments().value(u"id"_qs), QVariant(7));
        const QVariantMap page = nav.pageFor(nav.depth() - 1);
        QCOMPARE(page.value(u"url"_qs).toUrl(),
                 QUrl(u"qrc:/Lumivast/views/desktop/DesktopSplashView.qml"_qs));
    }

    void stackOperations()
    {
        auto &nav = Navigator::instance();
        nav.push(u"/notfound"_qs);
        nav.push(u"/splash"_qs, {{u"n"_qs, 1}});
        nav.push(u"/notfound"_qs);
        QCOMPARE(nav.routeNames(),
                 (QStringList{u"/splash"_qs, u"/notfound"_qs, u"/splash"_qs, u"/notfound"_qs}));

        QSignalSpy popped(&nav, &Navigator::popped);
        nav.popUntil(u"/splash"_qs);
        QCOMPARE(nav.depth(), 3);
        QCOMPARE(popped.takeFirst().at(0).toInt(), 1);
        QCOMPARE(nav.currentArguments().value(u"n"_qs), QVariant(1));

        nav.popUntil(u"/absent"_qs); // stops at the root
        QCOMPARE(nav.depth(), 1);
        QVERIFY(!nav.pop());
        QCOMPARE(nav.depth(), 1);

        nav.replace(u"/notfound"_qs);
        QCOMPARE(nav.routeNames(), QStringList{u"/notfound"_qs});
    }

    void everyRouteChangeReachesTheUploadSheetNotifier()
    {
        auto &nav = Navigator::instance();
        auto &notifier = RouteNotifier::uploadSheetRouteNotifier();
        nav.push(u"/notfound"_qs);
        QCOMPARE(notifier.route(), u"/notfound"_qs);
        nav.pop();
        QCOMPARE(notifier.route(), u"/splash"_qs);
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
