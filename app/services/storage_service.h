#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <stdexcept>

/// A change of the local store that did not reach the disk.
class StorageException final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Quality settings as the store keeps them: read from their JSON text, written as their JSON.
template<typename T>
concept StoredQualitySettings = requires(const T &settings, const QString &text)
{
    {
        T::fromString(text)
        } -> std::convertible_to<T>;
    {
        settings.toJson()
        } -> std::convertible_to<QJsonObject>;
};

/// The local key-value store: one JSON file in the data folder, read once by `init` and kept in
/// memory, so reads never wait and never fail (a missing or malformed value reads as the
/// operation's empty value).
///
/// A change applies to memory at once. The file is rewritten on a background thread, atomically
/// and durably (temporary file, fsync, rename, fsync of the folder); changes made while a write
/// runs, or in the same event-loop turn, go out together in the next one. The task a change
/// returns completes when a file holding the change is on disk and throws `StorageException`
/// when that write failed; callers that need not wait may drop it.
///
/// A file that cannot be read or is not a JSON object is moved aside under a timestamped name,
/// logged and reported by `loadError`, never overwritten. UI thread only.
class StorageService final
{
public:
    StorageService() = delete;

    /// The file's name inside the data folder.
    static inline const QString kFileName = QStringLiteral("local_store.json");

    static inline const QString kUserData = QStringLiteral("user_data");
    static inline const QString kUploadQueue = QStringLiteral("upload_queue");
    static inline const QString kUploadHistory = QStringLiteral("upload_history");
    static inline const QString kUploadQuality = QStringLiteral("upload_quality");
    static inline const QString kOnboardingSeen = QStringLiteral("onboarding_seen");
    static inline const QString kAccessToken = QStringLiteral("access_token");
    static inline const QString kRefreshToken = QStringLiteral("refresh_token");
    static inline const QString kAdTodayCount = QStringLiteral("ad_today_count");
    static inline const QString kAdTodayDate = QStringLiteral("ad_today_date");
    static inline const QString kAdLastShownTs = QStringLiteral("ad_last_shown_ts");
    static inline const QString kAdConsecutiveFailures = QStringLiteral("ad_consecutive_failures");
    static inline const QString kAdCooldownUntil = QStringLiteral("ad_cooldown_until");
    static inline const QString kPendingInviteCode = QStringLiteral("pending_invite_code");
    static inline const QString kPendingInviteTs = QStringLiteral("pending_invite_ts");
    static inline const QString kDlLastSeenBootId = QStringLiteral("dl_last_seen_boot_id");
    static inline const QString kFirstLaunchTs = QStringLiteral("first_launch_ts");
    static inline const QString kDeferredLinkProcessed = QStringLiteral("deferred_link_processed");

    /// History records older than this are dropped when the history is read.
    static constexpr qint64 kHistoryMaxAgeSeconds = 7 * 24 * 60 * 60;

    /// Opens the store in the data folder: LUMIVAST_DATA_HOME when set, else the application's
    /// data location. Opening again first writes out pending changes, then reads the file anew.
    static void init();
    static void init(const QString &folder);
    [[nodiscard]] static bool isOpen();
    /// The store's file; empty before `init`.
    [[nodiscard]] static QString filePath();
    /// Why the file could not be used at the last `init` (and where it was moved); empty when
    /// it was fine or absent.
    [[nodiscard]] static QString loadError();
    /// The reason of the last failed write; empty when none failed since `init`.
    [[nodiscard]] static QString lastWriteError();

    /// "user_data" decoded; none when absent or its text is not a JSON object.
    [[nodiscard]] static std::optional<QJsonObject> getUserData();
    static QCoro::Task<> setUserData(const QJsonObject &data);
    /// "onboarding_seen"; false when absent.
    [[nodiscard]] static bool hasSeenOnboarding();

    /// The stored upload items as JSON objects, in stored order; empty when the key is absent,
    /// its text is empty, or it is not a JSON array of objects. Decoding each object into an
    /// upload item, and treating a bad one as an unreadable queue, is the item record's job.
    [[nodiscard]] static QList<QJsonObject> getUploadQueue();
    static QCoro::Task<> saveUploadQueue(const QList<QJsonObject> &items);
    /// Replaces the first stored item whose "id" equals the item's; leaves the store untouched
    /// when there is none.
    static QCoro::Task<> updateInUploadQueue(const QJsonObject &item);
    /// Removes every stored item with that "id"; leaves the store untouched when there is none.
    static QCoro::Task<> removeFromUploadQueue(const QString &id);

    /// History records completed within the last seven days, in stored order. When older ones
    /// were dropped the rest is written back without waiting. Anything but a JSON array of
    /// objects reads as empty and stays stored as it was. A missing or unreadable
    /// "completedAt" counts as the moment of reading.
    [[nodiscard]] static QList<QJsonObject> getUploadHistory();
    [[nodiscard]] static QList<QJsonObject> getUploadHistory(const QDateTime &now);
    static QCoro::Task<> clearUploadHistory();

    /// "upload_quality" read by the settings type's own text rules (its default when absent).
    template<StoredQualitySettings T>
    [[nodiscard]] static T getUploadQualitySettings()
    {
        return T::fromString(getString(kUploadQuality).value_or(QString()));
    }
    template<StoredQualitySettings T>
    static QCoro::Task<> saveUploadQualitySettings(const T &settings)
    {
        return setString(kUploadQuality, toJsonText(settings.toJson()));
    }

    /// Removes the user-bound keys at sign-out: `keysClearedByClearAll`, in that order.
    static QCoro::Task<> clearAll();
    /// Removes the ad pacing keys: `keysClearedByClearAdCappingState`, in that order.
    static QCoro::Task<> clearAdCappingState();
    [[nodiscard]] static QStringList keysClearedByClearAll();
    [[nodiscard]] static QStringList keysClearedByClearAdCappingState();

    // Plain values, for keys owned elsewhere (deep links, the backend client's session).
    // A value of another type reads as none.
    [[nodiscard]] static bool contains(const QString &key);
    [[nodiscard]] static std::optional<QString> getString(const QString &key);
    [[nodiscard]] static std::optional<qint64> getInt(const QString &key);
    [[nodiscard]] static std::optional<bool> getBool(const QString &key);
    static QCoro::Task<> setString(const QString &key, const QString &value);
    static QCoro::Task<> setInt(const QString &key, qint64 value);
    static QCoro::Task<> setBool(const QString &key, bool value);
    static QCoro::Task<> remove(const QString &key);

    /// Blocks until every change made so far has been written or has failed (shutdown, tests);
    /// true when the file holds them all.
    static bool flush();

    /// Compact JSON text, the form structured values are stored in.
    [[nodiscard]] static QString toJsonText(const QJsonObject &object);
};
