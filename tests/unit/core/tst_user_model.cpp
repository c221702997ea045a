#include "models/user_model.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

QJsonObject fixture(const QString &name)
{
    QFile file(QStringLiteral(LUMIVAST_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestUserModel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFullRow()
    {
        const UserModel user = UserModel::fromJson(fixture(u"user_full.json"_s));
        QCOMPARE(user.userId(), u"6f1c2d0e-8a4b-4c1e-9f3a-2b7d5e9c1a40"_s);
        QCOMPARE(user.email(), u"ann@example.com"_s);
        QCOMPARE(user.name(), u"Ann Lee"_s);
        QCOMPARE(user.phone(), u"+919812345678"_s);
        QCOMPARE(user.avatarUrl(), u"avatars/6f1c2d0e/a.jpg"_s);
        QCOMPARE(user.watermarkUrl(), u"watermarks/6f1c2d0e/w.png"_s);
        QCOMPARE(user.selfieFaceId(), u"face-123"_s);
        QVERIFY(user.isVerified());
        QCOMPARE(user.createdAt(), u"2025-01-02T03:04:05.678+00:00"_s);
        QCOMPARE(user.authProvider(), u"phone"_s);
        QCOMPARE(user.updatedAt(), u"2025-02-03T04:05:06+00:00"_s);
        QVERIFY(!user.isDisabled());
        QVERIFY(user.isDeleted());
        QVERIFY(user.hasName());
    }

    void missingAndNullTakeDefaults()
    {
        for (const QJsonObject &json : {fixture(u"user_minimal.json"_s), QJsonObject()}) {
            const UserModel user = UserModel::fromJson(json);
            QCOMPARE(user.email(), QString());
            QCOMPARE(user.name(), QString());
            QCOMPARE(user.phone(), QString());
            QCOMPARE(user.avatarUrl(), std::nullopt);
            QCOMPARE(user.createdAt(), std::nullopt);
            QVERIFY(!user.isVerified());
            QCOMPARE(user.authProvider(), u"email"_s);
            QVERIFY(!user.isDisabled());
            QVERIFY(!user.isDeleted());
            QVERIFY(!user.hasName());
        }
        QCOMPARE(UserModel::fromJson(fixture(u"user_minimal.json"_s)).userId(), u"u-2"_s);
    }

    void wrongTypeFailsTheRecord_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("user_id number") << u"user_id"_s << QJsonValue(7);
        QTest::newRow("name bool") << u"name"_s << QJsonValue(true);
        QTest::newRow("phone number") << u"phone"_s << QJsonValue(12345);
        QTest::newRow("avatar_url object") << u"avatar_url"_s << QJsonValue(QJsonObject());
        QTest::newRow("is_verified text") << u"is_verified"_s << QJsonValue(u"true"_s);
        QTest::newRow("auth_provider array") << u"auth_provider"_s << QJsonValue(QJsonArray());
        QTest::newRow("is_deleted number") << u"is_deleted"_s << QJsonValue(1);
        QTest::newRow("fcm_token number") << u"fcm_token"_s << QJsonValue(5);
        QTest::newRow("is_over_limit text") << u"is_over_limit"_s << QJsonValue(u"no"_s);
        QTest::newRow("over_limit_image_count text")
            << u"over_limit_image_count"_s << QJsonValue(u"12"_s);
        QTest::newRow("over_limit_image_count fraction")
            << u"over_limit_image_count"_s << QJsonValue(1.5);
    }

    void wrongTypeFailsTheRecord()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = fixture(u"user_full.json"_s);
        json.insert(key, value);
        try {
            [[maybe_unused]] const UserModel user = UserModel::fromJson(json);
            QFAIL("a wrong type was accepted");
        } catch (const std::invalid_argument &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(u'"' + key + u'"'), e.what());
        }
    }

    void keysNotReadMayHoldAnything()
    {
        QJsonObject json = fixture(u"user_full.json"_s);
        json.insert(u"something_new"_s, QJsonArray{1, 2});
        QCOMPARE(UserModel::fromJson(json).name(), u"Ann Lee"_s);
    }

    void toJsonWritesTenKeysInOrder()
    {
        const UserModel user = UserModel::fromJson(fixture(u"user_full.json"_s));
        const QJsonObject expected{
            {u"user_id"_s, u"6f1c2d0e-8a4b-4c1e-9f3a-2b7d5e9c1a40"_s},
            {u"email"_s, u"ann@example.com"_s},
            {u"name"_s, u"Ann Lee"_s},
            {u"avatar_url"_s, u"avatars/6f1c2d0e/a.jpg"_s},
            {u"watermark_url"_s, u"watermarks/6f1c2d0e/w.png"_s},
            {u"selfie_face_id"_s, u"face-123"_s},
            {u"is_verified"_s, true},
            {u"created_at"_s, u"2025-01-02T03:04:05.678+00:00"_s},
            {u"auth_provider"_s, u"phone"_s},
            {u"updated_at"_s, u"2025-02-03T04:05:06+00:00"_s},
        };
        // QJsonObject sorts its keys, so the order is checked on the key list.
        const QStringList order{u"user_id"_s,     u"email"_s,         u"name"_s,
                                u"avatar_url"_s,  u"watermark_url"_s, u"selfie_face_id"_s,
                                u"is_verified"_s, u"created_at"_s,    u"auth_provider"_s,
                                u"updated_at"_s};
        const QJsonObject json = user.toJson();
        QCOMPARE(json, expected);
        QStringList keys = json.keys();
        QStringList sortedOrder = order;
        sortedOrder.sort();
        QCOMPARE(keys, sortedOrder);

        const QJsonObject empty = UserModel().toJson();
        QCOMPARE(empty.value(u"avatar_url"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(empty.value(u"auth_provider"_s), QJsonValue(u"email"_s));
        QCOMPARE(UserModel::fromJson(json),
                 user.copyWith({.phone = QString(), .isDeleted = false}));
    }

    void copyWithChangesOnlyWhatIsGiven()
    {
        const UserModel user = UserModel::fromJson(fixture(u"user_full.json"_s));
        const UserModel renamed = user.copyWith({.name = u"  "_s});
        QCOMPARE(renamed.name(), u"  "_s);
        QVERIFY(!renamed.hasName());
        QCOMPARE(renamed.email(), user.email());
        QCOMPARE(renamed.avatarUrl(), user.avatarUrl());
        QCOMPARE(user.name(), u"Ann Lee"_s);

        const UserModel cleared = user.copyWith({.avatarUrl = std::optional<QString>()});
        QCOMPARE(cleared.avatarUrl(), std::nullopt);
        QCOMPARE(cleared.copyWith({}), cleared);
    }
};

QTEST_GUILESS_MAIN(TestUserModel)
#include "tst_user_model.moc"
