#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace supabase {

/// Where the session survives restarts. Failures throw SessionStoreException.
class SessionStore
{
public:
    virtual ~SessionStore() = default;
    /// The stored bytes, or none when nothing is stored.
    [[nodiscard]] virtual QCoro::Task<std::optional<QByteArray>> load() = 0;
    [[nodiscard]] virtual QCoro::Task<> save(QByteArray data) = 0;
    [[nodiscard]] virtual QCoro::Task<> clear() = 0;
};

/// Keeps the session in memory only (tests, or a caller that wants no persistence).
class MemorySessionStore final : public SessionStore
{
public:
    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> load() override;
    [[nodiscard]] QCoro::Task<> save(QByteArray data) override;
    [[nodiscard]] QCoro::Task<> clear() override;

private:
    std::optional<QByteArray> m_data;
};

/// A file readable and writable by the owner only (0600), replaced atomically on each save.
class FileSessionStore final : public SessionStore
{
public:
    explicit FileSessionStore(QString path);
    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> load() override;
    [[nodiscard]] QCoro::Task<> save(QByteArray data) override;
    [[nodiscard]] QCoro::Task<> clear() override;
    [[nodiscard]] QString path() const { return m_path; }

private:
    QString m_path;
};

/// Named secrets in a credential store. Throws SessionStoreException; with
/// backendUnavailable() set when the machine has no usable store.
class SecretBackend
{
public:
    virtual ~SecretBackend() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<QByteArray>> read(QString key) = 0;
    [[nodiscard]] virtual QCoro::Task<> write(QString key, QByteArray value) = 0;
    [[nodiscard]] virtual QCoro::Task<> remove(QString key) = 0;
};

/// The OS credential store through QtKeychain.
[[nodiscard]] std::unique_ptr<SecretBackend> makeKeychainBackend(const QString &service);

/// Largest secret the Windows credential store accepts (CRED_MAX_CREDENTIAL_BLOB_SIZE).
inline constexpr int maxSecretBytes = 2560;

/// Splits the payload into chunks of at most maxBytes.
[[nodiscard]] QList<QByteArray> splitSecret(const QByteArray &payload, int maxBytes);

/// Stores the session in a credential store as chunks no larger than maxBytes, plus a small
/// manifest (generation, count, checksum) written last, so that a save cut short leaves the
/// previous session readable and a torn read is detected.
class ChunkedSecretStore final : public SessionStore
{
public:
    ChunkedSecretStore(std::unique_ptr<SecretBackend> backend, QString account,
                       int maxBytes = maxSecretBytes);
    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> load() override;
    [[nodiscard]] QCoro::Task<> save(QByteArray data) override;
    [[nodiscard]] QCoro::Task<> clear() override;

private:
    struct Manifest
    {
        int generation = 0;
        int chunks = 0;
        QByteArray checksum;
    };
    [[nodiscard]] QCoro::Task<std::optional<Manifest>> readManifest();
    [[nodiscard]] QString chunkKey(int generation, int index) const;

    std::unique_ptr<SecretBackend> m_backend;
    QString m_account;
    int m_maxBytes;
};

/// Uses the primary store until it reports that no credential store exists, then the fallback
/// for good; the switch is logged once. While the primary store works, a fallback file left by
/// an earlier run is taken over (its session moved to the primary store when that has none)
/// and deleted, so tokens never stay in a file once the credential store is back.
class FallbackSessionStore final : public SessionStore
{
public:
    FallbackSessionStore(std::unique_ptr<SessionStore> primary,
                         std::unique_ptr<SessionStore> fallback);
    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> load() override;
    [[nodiscard]] QCoro::Task<> save(QByteArray data) override;
    [[nodiscard]] QCoro::Task<> clear() override;
    [[nodiscard]] bool usingFallback() const { return m_usingFallback; }

private:
    void switchToFallback(const QString &reason);
    /// The fallback's session, moved into the primary store; none when the fallback has none.
    QCoro::Task<std::optional<QByteArray>> adoptFallback();
    QCoro::Task<> dropFallback();

    std::unique_ptr<SessionStore> m_primary;
    std::unique_ptr<SessionStore> m_fallback;
    bool m_usingFallback = false;
    bool m_fallbackDropped = false;
};

struct SessionStoreOptions
{
    /// Credential store service name (e.g. the application's name).
    QString service{};
    /// Entry name; the manifest and chunks are named after it.
    QString account{};
    /// The owner-only file used where no credential store works.
    QString fallbackFilePath{};
    /// Environment variable that, set to "file", forces the file store (headless test runs).
    QString forceFileVariable = QStringLiteral("LUMIVAST_SECRET_STORE");
};

/// The credential store with its file fallback, or the file store when forced.
[[nodiscard]] std::shared_ptr<SessionStore> createSessionStore(const SessionStoreOptions &options);

} // namespace supabase
