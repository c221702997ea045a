#pragma once

// The upload engine against the local service: a signed-in gateway, the group it uploads into,
// generated photos, a reachability double, the engine's diagnostic lines, and what the service
// holds afterwards.

#include "devserver_support.h"

#include "services/network_reachability.h"
#include "services/supabase_service.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace upload_test {

inline const QString kAsha = QStringLiteral("+15555550101");
inline const QString kAshaId = QStringLiteral("11111111-1111-4111-8111-111111111111");
inline const QString kGroupName = QStringLiteral("Goa Trip 2026");

/// The gateway signed in as Asha (owner of the group the tests upload into). Code sends are
/// rate limited per phone, so tests that sign in often lift the limits first.
inline void signInGateway()
{
    auto &gateway = SupabaseService::instance();
    if (!gateway.isInitialized())
        wait(gateway.initialize(
            devserver::options(std::make_shared<supabase::MemorySessionStore>())));
    if (!gateway.isLoggedIn())
        devserver::signIn(gateway.client(), kAsha);
}

inline bool liftCodeLimits()
{
    return devserver::settings(QJsonObject{{QStringLiteral("sms_resend_interval_seconds"), 0},
                                           {QStringLiteral("sms_max_per_hour"), 100000}});
}

inline QString groupId()
{
    const auto row = wait(SupabaseService::instance().executeSingle(
        SupabaseService::instance()
            .from(QStringLiteral("groups"), QStringLiteral("group_id"))
            .eq(QStringLiteral("name"), kGroupName),
        QStringLiteral("TEST_GROUP")));
    return row.value(QStringLiteral("group_id")).toString();
}

/// Photo credits left to Asha.
inline int creditsRemaining()
{
    const QJsonValue plan = wait(SupabaseService::instance().rpc(
        QStringLiteral("get_plan_summary"), {{QStringLiteral("p_user_id"), kAshaId}}));
    const QJsonObject object = plan.isArray() ? plan.toArray().first().toObject() : plan.toObject();
    return object.value(QStringLiteral("credits_remaining")).toInt(-1);
}

/// How many photo rows of the group carry each hash.
inline QHash<QString, int> photosByHash(const QString &group, const QStringList &hashes)
{
    QVariantList values;
    for (const auto &hash : hashes)
        values.append(hash);
    const auto rows = wait(SupabaseService::instance().execute(
        SupabaseService::instance()
            .from(QStringLiteral("photos"), QStringLiteral("photo_id,file_hash"))
            .eq(QStringLiteral("group_id"), group)
            .inFilter(QStringLiteral("file_hash"), values),
        QStringLiteral("TEST_PHOTOS")));
    QHash<QString, int> counts;
    for (const auto &row : rows)
        counts[row.value(QStringLiteral("file_hash")).toString()] += 1;
    return counts;
}

inline QString md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
}

/// `count` small, distinct JPEGs (they fit the low tier, so they are sent as they are).
inline QStringList makePhotos(const QString &folder, int count, const QString &prefix,
                              QSize size = {480, 360})
{
    QDir().mkpath(folder);
    QStringList paths;
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < count; ++i) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(static_cast<int>(random->bounded(360)), 160, 200));
        QPainter painter(&image);
        for (int r = 0; r < 12; ++r) {
            painter.fillRect(static_cast<int>(random->bounded(size.width())),
                             static_cast<int>(random->bounded(size.height())), 60, 40,
                             QColor::fromRgb(random->generate()));
        }
        painter.end();
        const QString path = QDir(folder).filePath(QStringLiteral("%1_%2.jpg").arg(prefix).arg(i));
        image.save(path, "JPEG", 88);
        paths.append(path);
    }
    return paths;
}

/// The platform's reachability, switched by the test.
class FakeReachability final : public NetworkReachability
{
public:
    [[nodiscard]] bool isOnline() const override { return m_online; }
    void setOnline(bool online)
    {
        if (online == m_online)
            return;
        m_online = online;
        Q_EMIT onlineChanged(online);
    }
    void wake() { Q_EMIT resumedFromSleep(); }

private:
    bool m_online = true;
};

} // namespace upload_test
