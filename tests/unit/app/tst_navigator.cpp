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
        QCOMPARE(nav.currentRoute(), AppPages::kNotFound);
        QCOMPARE(nav.currentArguments().value(u"id"_qs), QVariant(7));
        const QVariantMap page = nav.pageFor(nav.depth() - 1);
        QCOMPARE(page.value(u"url"_qs).toUrl(),
                 QUrl(u"qrc:/Lumivast/views/desktop/DesktopSplashView.qml"_qs));
    }

    void stackOperations()
    {
        auto &nav = Navigator::instance();
        nav.push(AppPages::kNotFound);
        nav.push(AppPages::kSplash, {{u"n"_qs, 1}});
        nav.push(AppPages::kNotFound);
        QCOMPARE(nav.routeNames(), (QStringList{AppPages::kSplash, AppPages::kNotFound,
                                                AppPages::kSplash, AppPages::kNotFound}));

        QSignalSpy popped(&nav, &Navigator::popped);
        nav.popUntil(AppPages::kSplash);
        QCOMPARE(nav.depth(), 3);
        QCOMPARE(popped.takeFirst().at(0).toInt(), 1);
        QCOMPARE(nav.currentArguments().value(u"n"_qs), QVariant(1));

        nav.popUntil(u"/absent"_qs); // stops at the root
        QCOMPARE(nav.depth(), 1);
        QVERIFY(!nav.pop());
        QCOMPARE(nav.depth(), 1);

        nav.replace(AppPages::kNotFound);
        QCOMPARE(nav.routeNames(), QStringList{AppPages::kNotFound});
    }

    void everyRouteChangeReachesTheUploadSheetNotifier()
    {
        auto &nav = Navigator::instance();
        auto &notifier = RouteNotifier::uploadSheetRouteNotifier();
        nav.push(AppPages::kNotFound);
        QCOMPARE(notifier.route(), AppPages::kNotFound);
        nav.pop();
        QCOMPARE(notifier.route(), AppPages::kSplash);
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
