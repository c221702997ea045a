// The root object as the host shows it: the route stack it renders and the focus rule.
#include "main/focus_dismiss_filter.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

class TestRoot : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    QQuickWindow m_window;
    QQuickItem *m_root = nullptr;

    QQuickItem *stack() const { return m_root->property("stackView").value<QQuickItem *>(); }
    QQuickItem *currentPage() const
    {
        return stack() ? stack()->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *firstPage() const { return m_root->property("firstPage").value<QQuickItem *>(); }
    static QString routeOf(const QQuickItem *page)
    {
        return page ? page->property("routeName").toString() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&m_engine, QUrl(u"qrc:/Lumivast/main/LumivastApp.qml"_s));
        m_root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_root->setParentItem(m_window.contentItem());
        m_root->setSize({800, 600});
        m_window.resize(800, 600);
        new FocusDismissFilter(&m_window);
    }

    // The first frame shows a page the root built without the route stack, which loads after
    // that frame and takes the very same page over.
    void firstPageIsShownBeforeTheStackAndTakenOverByIt()
    {
        QVERIFY(!stack());
        QPointer<QQuickItem> splash = firstPage();
        QCOMPARE(routeOf(splash), AppPages::kSplash);
        QCOMPARE(splash->parentItem(), m_root);
        QCOMPARE(splash->size(), QSizeF(800, 600));

        // Before the stack exists, a new bottom route replaces the page; routes above it wait.
        Navigator::instance().replaceAll(u"/nowhere"_s);
        QCOMPARE(routeOf(firstPage()), AppPages::kNotFound);
        QTRY_VERIFY(!splash);
        Navigator::instance().replaceAll(AppPages::kSplash);
        QPointer<QQuickItem> bottom = firstPage();
        QCOMPARE(routeOf(bottom), AppPages::kSplash);
        Navigator::instance().push(u"/nowhere"_s);
        QCOMPARE(firstPage(), bottom.data());

        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        QTRY_VERIFY(currentPage());
        QVERIFY(!firstPage());
        QCOMPARE(stack()->property("depth").toInt(), 2);
        QCOMPARE(routeOf(currentPage()), AppPages::kNotFound);
        QVERIFY(bottom);
        QCOMPARE(bottom->parentItem(), stack());

        Navigator::instance().pop();
        QTRY_COMPARE(currentPage(), bottom.data());
        QVERIFY(bottom->isVisible());

        // Once the stack lets it go, the taken-over page is gone like any page the stack built.
        Navigator::instance().replaceAll(AppPages::kSplash);
        QTRY_VERIFY(!bottom);
        QTRY_COMPARE(routeOf(currentPage()), AppPages::kSplash);
        const auto splashes = [this] {
            const auto pages = m_root->findChildren<QQuickItem *>();
            return std::count_if(pages.begin(), pages.end(), [](QQuickItem *item) {
                return QString::fromLatin1(item->metaObject()->className())
                    .startsWith(u"DesktopSplashView"_s);
            });
        };
        QTRY_COMPARE(splashes(), 1);
    }

    void startsOnTheSplashScreen()
    {
        QCOMPARE(Navigator::instance().routeNames(), QStringList{AppPages::kSplash});
        QTRY_VERIFY(currentPage());
        QVERIFY(QString::fromLatin1(currentPage()->metaObject()->className())
                    .startsWith(u"DesktopSplashView"_s));
    }

    void unknownRouteShowsTheSplashScreen()
    {
        Navigator::instance().push(u"/nowhere"_s);
        QCOMPARE(Navigator::instance().currentRoute(), AppPages::kNotFound);
        QTRY_COMPARE(currentPage()->property("routeName").toString(), AppPages::kNotFound);
        QVERIFY(QString::fromLatin1(currentPage()->metaObject()->className())
                    .startsWith(u"DesktopSplashView"_s));
        Navigator::instance().pop();
        QTRY_COMPARE(currentPage()->property("routeName").toString(), AppPages::kSplash);
    }

    // Also once the layers that load after the first frame are there: Qt Quick Controls'
    // overlay, which then holds the toasts, keeps the presses it filters from the window.
    void pressOutsideTheFocusedFieldRemovesItsFocus()
    {
        QTRY_VERIFY(stack());
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nTextInput { width: 200; height: 30; focus: true }",
                          QUrl());
        auto *field = qobject_cast<QQuickItem *>(component.create());
        QVERIFY(field);
        field->setParentItem(m_window.contentItem());
        field->setZ(100);
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());

        QTest::mouseClick(&m_window, Qt::LeftButton, {}, QPoint(10, 10)); // inside: kept
        QVERIFY(field->hasActiveFocus());
        QTest::mouseClick(&m_window, Qt::LeftButton, {}, QPoint(400, 400)); // outside: dropped
        QVERIFY(!field->hasActiveFocus());
        delete field;
    }
};

QTEST_MAIN(TestRoot)
#include "tst_root.moc"
