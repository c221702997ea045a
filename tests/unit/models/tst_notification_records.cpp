#include "models/notification_model.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using Opens = NotificationKind::Opens;

Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(NotificationKind::Opens)

class TestNotificationRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromJson()
    {
        const NotificationModel full =
            NotificationModel::fromJson({{u"notification_id"_s, u"n1"_s},
                                         {u"title"_s, u"New member"_s},
                                         {u"message"_s, u"<b>Chloe</b> joined"_s},
                                         {u"notification_type"_s, u"member_joined"_s},
                                         {u"related_entity_type"_s, u"group"_s},
                                         {u"related_entity_id"_s, u"g1"_s},
                                         {u"is_read"_s, true},
                                         {u"read_at"_s, u"2026-12-01T10:00:00+00:00"_s},
                                         {u"created_at"_s, u"2026-12-01T09:30:15.123456+05:30"_s}});
        QCOMPARE(full.notificationId(), u"n1"_s);
        QCOMPARE(full.message(), u"<b>Chloe</b> joined"_s);
        QCOMPARE(full.relatedEntityId(), std::optional<QString>(u"g1"_s));
        QVERIFY(full.isRead());
        QVERIFY(full.createdAt().has_value());
        QCOMPARE(full.createdAt()->toUTC(),
                 QDateTime(QDate(2026, 12, 1), QTime(4, 0, 15, 123), Qt::UTC));

        // Everything missing or null: the defaults, and no time rather than a wrong one.
        const NotificationModel bare = NotificationModel::fromJson(
            {{u"related_entity_id"_s, QJsonValue::Null}, {u"created_at"_s, u"yesterday"_s}});
        QCOMPARE(bare.notificationType(), u"general"_s);
        QCOMPARE(bare.title(), QString());
        QVERIFY(!bare.isRead());
        QVERIFY(!bare.relatedEntityId().has_value());
        QVERIFY(!bare.createdAt().has_value());
        QVERIFY(bare.asRead().isRead());

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 NotificationModel::fromJson({{u"is_read"_s, u"yes"_s}}));
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("color");
        QTest::addColumn<Opens>("opens");
        QTest::newRow("member_joined")
            << u"member_joined"_s << u"person_add"_s << u"#00d4ff"_s << Opens::RelatedEntity;
        QTest::newRow("photo_uploaded")
            << u"photo_uploaded"_s << u"photo"_s << u"#00ff87"_s << Opens::RelatedEntity;
        QTest::newRow("plan_activated")
            << u"plan_activated"_s << u"stars"_s << u"#28c840"_s << Opens::Credits;
        QTest::newRow("plan_expiring")
            << u"plan_expiring"_s << u"schedule"_s << u"#ffbd2e"_s << Opens::RelatedEntity;
        QTest::newRow("reward") << u"reward"_s << u"monetization_on"_s << u"#f59e0b"_s
                                << Opens::RelatedEntity;
        QTest::newRow("credits_added")
            << u"credits_added"_s << u"notifications"_s << u"#9ca3af"_s << Opens::Credits;
        QTest::newRow("payment_failed")
            << u"payment_failed"_s << u"notifications"_s << u"#9ca3af"_s << Opens::AddOn;
        QTest::newRow("payment_refunded")
            << u"payment_refunded"_s << u"notifications"_s << u"#9ca3af"_s << Opens::Transactions;
        QTest::newRow("unknown") << u"something_new"_s << u"notifications"_s << u"#9ca3af"_s
                                 << Opens::RelatedEntity;
    }

    void kinds()
    {
        QFETCH(QString, type);
        QFETCH(QString, icon);
        QFETCH(QString, color);
        QFETCH(Opens, opens);
        const NotificationKind kind = NotificationKind::of(type);
        QCOMPARE(kind.icon, icon);
        QCOMPARE(kind.color.name(), color);
        QCOMPARE(kind.opens, opens);
    }

    void timeLabel_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("created");
        QTest::addColumn<QString>("label");
        const QDateTime now(QDate(2026, 12, 18), QTime(10, 0), Qt::UTC);
        QTest::newRow("no time") << std::optional<QDateTime>() << QString();
        QTest::newRow("ahead of now") << std::optional(now.addSecs(30)) << u"Just now"_s;
        QTest::newRow("59 s") << std::optional(now.addSecs(-59)) << u"Just now"_s;
        QTest::newRow("60 s") << std::optional(now.addSecs(-60)) << u"1m ago"_s;
        QTest::newRow("59 min") << std::optional(now.addSecs(-59 * 60 - 59)) << u"59m ago"_s;
        QTest::newRow("90 min") << std::optional(now.addSecs(-90 * 60)) << u"1h ago"_s;
        QTest::newRow("23 h 59 min")
            << std::optional(now.addSecs(-(24 * 60 - 1) * 60)) << u"23h ago"_s;
        QTest::newRow("24 h") << std::optional(now.addDays(-1)) << u"1d ago"_s;
        QTest::newRow("6 d 23 h") << std::optional(now.addSecs(-(7 * 24 - 1) * 3600))
                                  << u"6d ago"_s;
        // From a week on, the date in local time (this test runs in UTC).
        QTest::newRow("7 d") << std::optional(now.addDays(-7)) << u"11 Dec 2026"_s;
        QTest::newRow("8 d") << std::optional(now.addDays(-8)) << u"10 Dec 2026"_s;
        QTest::newRow("older year")
            << std::optional(QDateTime(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC))
            << u"05 Mar 2025"_s;
    }

    void timeLabel()
    {
        QFETCH(std::optional<QDateTime>, created);
        QFETCH(QString, label);
        const QDateTime now(QDate(2026, 12, 18), QTime(10, 0), Qt::UTC);
        QCOMPARE(notificationTimeLabel(created, now), label);
    }
};

int main(int argc, char **argv)
{
    // The dates are read in local time; pin it so the table holds on any machine.
    qputenv("TZ", "UTC");
    QCoreApplication app(argc, argv);
    TestNotificationRecords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_notification_records.moc"
