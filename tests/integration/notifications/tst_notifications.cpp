// The inbox's controller and the notifications owner against the local service, on Nadia's 45
// notifications: paging, the exact unread count, marking read, the unread filter, deleting with
// undo, and what the user is told when the service fails. Runs in a time zone east of UTC, so a
// time written without its offset would land hours off.
#include "controllers/notifications_controller.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/notifications.h"
#include "utils/app_toast.h"

#include "notifications_support.h"
#include "shown_toasts.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace notifications_support;

namespace {

QStringList titles(NotificationsController &controller)
{
    QStringList result;
    for (const NotificationModel &row : controller.notifications()->notifications())
        result << row.title();
    return result;
}

/// The "#n" that ends each seeded title.
QList<int> numbers(NotificationsController &controller)
{
    QList<int> result;
    for (const QString &title : titles(controller))
        result << title.section(u'#', -1).toInt();
    return result;
}

/// `count` numbers from `first` down, one after another.
QList<int> run(int first, int count)
{
    QList<int> result;
    for (int n = 0; n < count; ++n)
        result << first - n;
    return result;
}

QString idOf(NotificationsController &controller, int row)
{
    return controller.notifications()->notifications().at(row).notificationId();
}

QVariant roleOf(NotificationsController &controller, int row, int role)
{
    const NotificationListModel &model = *controller.notifications();
    return model.data(model.index(row), role);
}

} // namespace

class TestNotifications final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        testing::initLocalServices(m_dataDir.path());
    }

    void init()
    {
        QVERIFY(devserver::clearFaults());
        QVERIFY(signInNadia());
        QVERIFY(testing::dismissAllToasts());
        Navigator::instance().replaceAll(AppPages::kNotifications);
    }

    // Twenty at a time, newest first, without repeats or gaps, to the end; the count of unread
    // comes from the service, not from the rows loaded so far.
    void pagesAndTheExactUnreadCount()
    {
        auto controller = open();
        QCOMPARE(numbers(*controller), run(45, 20));
        QVERIFY(controller->hasMore());
        QTRY_COMPARE(controller->unreadCount(), kSeededUnread);
        QCOMPARE(Notifications::instance().unreadCount(), kSeededUnread);

        // Time labels of the seed's ages: 20 min, 3 h, 4 d, 6 d 16 h, then dates.
        QCOMPARE(roleOf(*controller, 1, NotificationListModel::TimeLabelRole), u"20m ago"_s);
        QCOMPARE(roleOf(*controller, 2, NotificationListModel::TimeLabelRole), u"3h ago"_s);
        QCOMPARE(roleOf(*controller, 3, NotificationListModel::TimeLabelRole), u"4d ago"_s);
        QCOMPARE(roleOf(*controller, 5, NotificationListModel::TimeLabelRole), u"6d ago"_s);
        static const QRegularExpression date(u"^\\d\\d [A-Z][a-z]{2} \\d{4}$"_s);
        QVERIFY(date.match(roleOf(*controller, 6, NotificationListModel::TimeLabelRole).toString())
                    .hasMatch());

        loadMore(*controller);
        QCOMPARE(numbers(*controller), run(45, 40));
        QVERIFY(controller->hasMore());
        loadMore(*controller);
        QCOMPARE(numbers(*controller), run(45, 45));
        QVERIFY(!controller->hasMore());
    }

    // Rows deleted before the next page move the service's rows up: the next page starts after
    // the rows shown, not at page × 20, so nothing is skipped or repeated, also with a delete
    // still waiting for its undo window.
    void pagingAfterDeletes()
    {
        auto controller = open();
        controller->deleteNotification(idOf(*controller, 0)); // #45
        controller->deleteNotification(idOf(*controller, 0)); // #44; #45 goes to the service
        controller->deleteNotification(idOf(*controller, 5)); // #38; #44 goes to the service
        QVERIFY(controller->deletePending());
        QTRY_COMPARE(storedRows().size(), kSeeded - 2);
        loadMore(*controller);
        QList<int> expected = run(43, 5) + run(37, 32); // #43..#39, #37..#6
        QCOMPARE(numbers(*controller), expected);
        QVERIFY(controller->deletePending());
        // The third delete runs when its window closes; the last page ends where the seed does.
        QTRY_COMPARE_WITH_TIMEOUT(storedRows().size(), kSeeded - 3, 5000);
        loadMore(*controller);
        QCOMPARE(numbers(*controller), run(43, 5) + run(37, 37));
        QVERIFY(!controller->hasMore());
    }

    // The stored read_at is the instant the client sent, whatever the local zone.
    void markReadStoresTheInstantInUtc()
    {
        QVERIFY(qgetenv("TZ") == "Asia/Kolkata");
        const QString id = storedRows().at(1).toObject().value(u"notification_id"_s).toString();
        const QDateTime sent(QDate(2026, 12, 1), QTime(8, 30, 15, 250)); // local, +05:30
        testing::awaitBlocking(Notifications::instance().markRead(id, sent));
        const QJsonObject row = storedRow(id);
        QVERIFY(row.value(u"is_read"_s).toBool());
        const QDateTime stored =
            QDateTime::fromString(row.value(u"read_at"_s).toString(), Qt::ISODateWithMs);
        QVERIFY2(stored.isValid(), qPrintable(row.value(u"read_at"_s).toString()));
        QCOMPARE(stored.toUTC(), QDateTime(QDate(2026, 12, 1), QTime(3, 0, 15, 250), Qt::UTC));
        QCOMPARE(Notifications::instance().unreadCount(), kSeededUnread - 1);
    }

    // Opening a row marks it read at the service and in the list; the sidebar's count follows.
    void openingMarksRead()
    {
        auto controller = open();
        QTRY_COMPARE(controller->unreadCount(), kSeededUnread);
        QSignalSpy counted(&Notifications::instance(), &Notifications::unreadCountChanged);
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const QString id = idOf(*controller, 1); // #44, unread, about Hill Hikers
        controller->open(id);
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kGroupDetail);
        QCOMPARE(Navigator::instance().currentArguments().value(u"groupId"_s).toString(),
                 kHillHikers);
        QTRY_VERIFY(roleOf(*controller, 1, NotificationListModel::IsReadRole).toBool());
        QTRY_COMPARE(controller->unreadCount(), kSeededUnread - 1);
        QVERIFY(counted.count() >= 1);
        const QDateTime stored =
            QDateTime::fromString(storedRow(id).value(u"read_at"_s).toString(), Qt::ISODateWithMs);
        QVERIFY(stored >= before && stored <= QDateTime::currentDateTimeUtc().addSecs(1));
    }

    void openLeadsWhereTheTypePoints_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariantMap>("arguments");
        // Types repeat every nine rows from #45: member_joined, photo_uploaded, face_detected,
        // plan_expiring, reward, credits_added, payment_failed, subscription_paused, general.
        const QVariantMap hikers{{u"groupId"_s, kHillHikers}};
        QTest::newRow("face_detected: its group") << 43 << AppPages::kGroupDetail << hikers;
        QTest::newRow("credits_added: credits") << 40 << AppPages::kCreditDetail << QVariantMap();
        QTest::newRow("payment_failed: add-ons")
            << 39 << AppPages::kPremium << QVariantMap{{u"type"_s, u"addon"_s}};
        QTest::newRow("subscription_paused: purchases")
            << 38 << AppPages::kTransactions << QVariantMap();
        // About no group: it stays on the inbox.
        QTest::newRow("plan_expiring: nowhere") << 42 << AppPages::kNotifications << QVariantMap();
        QTest::newRow("general: nowhere") << 37 << AppPages::kNotifications << QVariantMap();
    }

    void openLeadsWhereTheTypePoints()
    {
        QFETCH(int, number);
        QFETCH(QString, route);
        QFETCH(QVariantMap, arguments);
        auto controller = open();
        controller->open(idOf(*controller, 45 - number));
        QCOMPARE(Navigator::instance().requestedRoute(), route);
        QCOMPARE(Navigator::instance().currentArguments(), arguments);
    }

    // The unread filter asks the service, so unread rows beyond the first page of all show;
    // "Mark all read" empties it, at the service too.
    void unreadFilterAndMarkAll()
    {
        auto controller = open();
        QSignalSpy loaded(controller.get(), &NotificationsController::loaded);
        controller->setFilter(true);
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(controller->notifications()->rowCount(), kSeededUnread);
        QCOMPARE(numbers(*controller),
                 (QList<int>{45, 44, 43, 42, 39, 36, 33, 30, 27, 24, 21, 18, 15, 12, 9, 6, 3}));
        QVERIFY(!controller->hasMore());

        testing::awaitBlocking(controller->markAllAsRead());
        QCOMPARE(controller->notifications()->rowCount(), 0);
        QCOMPARE(controller->unreadCount(), 0);
        QCOMPARE(storedRows(u"notification_id"_s, u"&is_read=eq.false"_s).size(), 0);
        for (const QJsonValue row : storedRows())
            QVERIFY(!row.toObject().value(u"read_at"_s).isNull());

        controller->setFilter(false);
        QTRY_COMPARE(loaded.count(), 2);
        QCOMPARE(controller->notifications()->rowCount(), 20);
        QVERIFY(roleOf(*controller, 0, NotificationListModel::IsReadRole).toBool());
    }

    // Undo within the window puts the row back where it was and nothing reaches the service.
    void undoSendsNothing()
    {
        auto controller = open();
        devserver::RequestCounter deletes(u"/functions/v1/notification-delete"_s, u"POST"_s);
        QVERIFY(deletes.installed());
        const QString id = idOf(*controller, 3);
        controller->deleteNotification(id);
        QCOMPARE(controller->notifications()->rowCount(), 19);
        QVERIFY(controller->notifications()->indexOf(id) < 0);
        controller->undoDelete();
        QVERIFY(!controller->deletePending());
        QCOMPARE(controller->notifications()->indexOf(id), 3);
        QTest::qWait(NotificationsController::kUndoMs + 500);
        QCOMPARE(deletes.seen(), 0);
        QCOMPARE(storedRows().size(), kSeeded);
    }

    // A delete still in its window when the screen goes runs to its end without the screen.
    void deleteOnClose()
    {
        auto controller = open();
        const QString id = idOf(*controller, 0);
        controller->deleteNotification(id);
        controller->onClose();
        controller.reset();
        QTRY_VERIFY_WITH_TIMEOUT(storedRow(id).isEmpty(), 5000);
        QCOMPARE(storedRows().size(), kSeeded - 1);
    }

    // A delete the service refuses comes back to its place, and the user is told.
    void failedDeleteRestoresAndSaysSo()
    {
        auto controller = open();
        QVERIFY(devserver::fault({{u"method"_s, u"POST"_s},
                                  {u"path_prefix"_s, u"/functions/v1/notification-delete"_s},
                                  {u"status"_s, 500},
                                  {u"body"_s, QJsonObject{{u"message"_s, u"boom"_s}}},
                                  {u"count"_s, 1}}));
        const QString id = idOf(*controller, 2);
        controller->deleteNotification(id);
        QTRY_COMPARE_WITH_TIMEOUT(controller->notifications()->indexOf(id), 2, 5000);
        QVERIFY(!controller->deletePending());
        QTRY_VERIFY(!testing::shownToasts().isEmpty());
        const testing::ShownToast toast = testing::shownToasts().first();
        QCOMPARE(toast.kind, int(AppToast::Error));
        QVERIFY(!toast.message.isEmpty());
        QCOMPARE(storedRows().size(), kSeeded);
    }

    // A first load that fails shows what failed rather than an empty inbox; Retry loads.
    void failedLoadShowsTheErrorAndRetries()
    {
        QVERIFY(devserver::fault({{u"method"_s, u"GET"_s},
                                  {u"path_prefix"_s, u"/rest/v1/notifications"_s},
                                  {u"status"_s, 503},
                                  {u"body"_s, QJsonObject{{u"message"_s, u"unavailable"_s}}},
                                  {u"count"_s, -1}}));
        auto controller = open();
        QVERIFY(!controller->error().isEmpty());
        QCOMPARE(controller->notifications()->rowCount(), 0);
        QVERIFY(!controller->isLoading());

        QVERIFY(devserver::clearFaults());
        QSignalSpy loaded(controller.get(), &NotificationsController::loaded);
        controller->retry();
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(controller->error(), QString());
        QCOMPARE(controller->notifications()->rowCount(), 20);
    }

    // A page that fails later changes nothing; the next try asks for the same rows.
    void failedLoadMoreKeepsThePlace()
    {
        auto controller = open();
        QVERIFY(devserver::fault({{u"method"_s, u"GET"_s},
                                  {u"path_prefix"_s, u"/rest/v1/notifications"_s},
                                  {u"status"_s, 500},
                                  {u"count"_s, 1}}));
        loadMore(*controller);
        QCOMPARE(controller->notifications()->rowCount(), 20);
        QVERIFY(controller->hasMore());
        loadMore(*controller);
        QCOMPARE(numbers(*controller), run(45, 40));
    }

private:
    /// A controller whose first load has ended.
    static std::unique_ptr<NotificationsController> open()
    {
        auto controller = std::make_unique<NotificationsController>();
        QSignalSpy loaded(controller.get(), &NotificationsController::loaded);
        controller->onInit();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 15000); }();
        return controller;
    }

    static void loadMore(NotificationsController &controller)
    {
        testing::awaitBlocking(controller.loadMore());
    }

    QTemporaryDir m_dataDir;
};

int main(int argc, char **argv)
{
    qputenv("TZ", "Asia/Kolkata");
    QGuiApplication app(argc, argv);
    TestNotifications test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_notifications.moc"
