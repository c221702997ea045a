// The root object as the host shows it: the route stack it renders and the focus rule.
#include "main/focus_dismiss_filter.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestRoot : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    QQuickWindow m_window;
    QQuickItem *m_root = nullptr;

    QQuickItem *currentPage() const
    {
        auto *stack = m_root->property("stackView").value<QQuickItem *>();
        return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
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
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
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

    void pressOutsideTheFocusedFieldRemovesItsFocus()
    {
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
