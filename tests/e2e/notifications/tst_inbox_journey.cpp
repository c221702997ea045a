// Nadia signs in through the real root object, sees her unread count on the sidebar's
// Notifications entry, opens the inbox from it, opens a group notification and lands on that
// group's page; back on the dashboard the entry counts one fewer.
//
// With LUMIVAST_SCREENSHOT_DIR set, the window is saved on the inbox.
#include "journey_support.h"

#include "controllers/group_detail_controller.h"

#include <QAccessible>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNadia = u"+15555550120"_s;
const QString kHillHikers = u"e0000000-0000-4000-8000-000000000002"_s;

/// What a screen reader hears as the item's name.
QString spokenName(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(QAccessible::Name) : QString();
}

/// The open group page's controller, if one is shown.
GroupDetailController *groupPage(QQuickItem *root)
{
    const auto pages = root->findChildren<GroupDetailController *>();
    return pages.isEmpty() ? nullptr : pages.first();
}

} // namespace

class TestInboxJourney final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        journey::prepare(m_data.path());
        QAccessible::setActive(true);
    }

    void sidebarToInboxToGroup()
    {
        QQuickView view;
        journey::launch(view);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *root = view.rootObject();
        journey::enterPhoneAndCode(view, root, kNadia);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().currentRoute(), AppPages::kHome, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(root->findChild<QQuickItem *>(u"dashboardPage"_s) != nullptr,
                                 10000);
        QTest::qWait(800); // the route's and the shell's fade-in

        // The entry names the count the service holds, not a page of rows.
        QQuickItem *entry = root->findChild<QQuickItem *>(u"notificationsItem"_s);
        QVERIFY(entry);
        QTRY_COMPARE_WITH_TIMEOUT(spokenName(entry), u"Notifications, 17 unread"_s, 10000);
        journey::click(view, entry);
        QTRY_COMPARE(Navigator::instance().currentRoute(), AppPages::kNotifications);
        QVERIFY(entry->property("selected").toBool());

        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = root->findChild<QQuickItem *>(u"notificationList"_s)) != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 20, 15000);
        QTRY_VERIFY(list->isVisible());
        QTest::qWait(400);
        journey::screenshot(view, u"inbox"_s);

        // "New photos #44": unread, about Hill Hikers.
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row),
                                  Q_ARG(int, 1));
        QVERIFY(row);
        QVERIFY(row->property("title").toString().startsWith(u"New photos #44"_s));
        QVERIFY(!row->property("isRead").toBool());
        journey::click(view, row);
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().currentRoute(), AppPages::kGroupDetail,
                                  10000);
        QCOMPARE(Navigator::instance().currentArguments().value(u"groupId"_s).toString(),
                 kHillHikers);
        GroupDetailController *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = groupPage(root)) != nullptr && page->hasGroup(), 15000);
        QCOMPARE(page->groupName(), u"Hill Hikers"_s);

        // Opening it marked it read: the count falls by one.
        QTRY_COMPARE_WITH_TIMEOUT(spokenName(entry), u"Notifications, 16 unread"_s, 10000);
    }

private:
    QTemporaryDir m_data;
};

QTEST_MAIN(TestInboxJourney)

#include "tst_inbox_journey.moc"
