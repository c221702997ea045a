#include "supabase/session_store.h"

#include "logging.h"
#include "supabase/exceptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSupabase, "supabase")

namespace supabase {

namespace {

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QByteArray checksumOf(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace

QCoro::Task<std::optional<QByteArray>> MemorySessionStore::load()
{
    // QCoro 0.8 moves from an lvalue given to co_return: hand it a copy.
    co_return std::optional<QByteArray>(m_data);
}

QCoro::Task<> MemorySessionStore::save(QByteArray data)
{
    m_data = std::move(data);
    co_return;
}

QCoro::Task<> MemorySessionStore::clear()
{
    m_data.reset();
    co_return;
}

FileSessionStore::FileSessionStore(QString path)
    : m_path(std::move(path))
{}

QCoro::Task<std::optional<QByteArray>> FileSessionStore::load()
{
    QFile file(m_path);
    if (!file.exists())
        co_return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw SessionStoreException(u"cannot read "_s + m_path + u": "_s + file.errorString());
    co_return file.readAll();
}

QCoro::Task<> FileSessionStore::save(QByteArray data)
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        throw SessionStoreException(u"cannot create "_s + info.absolutePath());
    QSaveFile file(m_path);
    // The temporary file gets owner-only rights before any byte is written to it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) ||
        file.write(data) != data.size() || !file.commit()) {
        throw SessionStoreException(u"cannot write "_s + m_path + u": "_s + file.errorString());
    }
    QFile::setPermissions(m_path, ownerOnly);
    co_return;
}

QCoro::Task<> FileSessionStore::clear()
{
    if (QFile::exists(m_path) && !QFile::remove(m_path))
        throw SessionStoreException(u"cannot remove "_s + m_path);
    co_return;
}

QList<QByteArray> splitSecret(const QByteArray &payload, int maxBytes)
{
    QList<QByteArray> chunks;
    for (qsizetype offset = 0; offset < payload.size(); offset += maxBytes)
        chunks.append(payload.mid(offset, maxBytes));
    return chunks;
}

ChunkedSecretStore::ChunkedSecretStore(std::unique_ptr<SecretBackend> backend, QString account,
                                       int maxBytes)
    : m_backend(std::move(backend))
    , m_account(std::move(account))
    , m_maxBytes(maxBytes)
{}

QString ChunkedSecretStore::chunkKey(int generation, int index) const
{
    return m_account + u".g%1.%2"_s.arg(generation).arg(index);
}

QCoro::Task<std::optional<ChunkedSecretStore::Manifest>> ChunkedSecretStore::readManifest()
{
    const auto raw = co_await m_backend->read(m_account);
    if (!raw)
        co_return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(*raw).object();
    Manifest manifest{json.value("generation"_L1).toInt(-1), json.value("chunks"_L1).toInt(-1),
                      json.value("sha256"_L1).toString().toLatin1()};
    if (manifest.generation < 0 || manifest.chunks < 0 || manifest.checksum.isEmpty()) {
        qCWarning(lcSupabase) << "[Supabase] stored session manifest is unreadable; ignored";
        co_return std::nullopt;
    }
    co_return manifest;
}

QCoro::Task<std::optional<QByteArray>> ChunkedSecretStore::load()
{
    const auto manifest = co_await readManifest();
    if (!manifest)
        co_return std::nullopt;
    QByteArray payload;
    for (int i = 0; i < manifest->chunks; ++i) {
        const auto chunk = co_await m_backend->read(chunkKey(manifest->generation, i));
        if (!chunk) {
            qCWarning(lcSupabase) << "[Supabase] stored session is incomplete; ignored";
            co_return std::nullopt;
        }
        payload += *chunk;
    }
    if (checksumOf(payload) != manifest->checksum) {
        qCWarning(lcSupabase) << "[Supabase] stored session fails its checksum; ignored";
        co_return std::nullopt;
    }
    co_return payload;
}

QCoro::Task<> ChunkedSecretStore::save(QByteArray data)
{
    const auto previous = co_await readManifest();
    const int generation = previous ? previous->generation + 1 : 1;
    const auto chunks = splitSecret(data, m_maxBytes);
    for (int i = 0; i < chunks.size(); ++i)
        co_await m_backend->write(chunkKey(generation, i), chunks.at(i));
    const QJsonObject manifest{{u"generation"_s, generation},
                               {u"chunks"_s, static_cast<int>(chunks.size())},
                               {u"sha256"_s, QString::fromLatin1(checksumOf(data))}};
    co_await m_backend->write(m_account, QJsonDocument(manifest).toJson(QJsonDocument::Compact));
    if (!previous)
        co_return;
    for (int i = 0; i < previous->chunks; ++i) {
        try {
            co_await m_backend->remove(chunkKey(previous->generation, i));
        } catch (const SessionStoreException &error) {
            qCWarning(lcSupabase) << "[Supabase] could not remove an old session chunk:"
                                  << error.toString();
        }
    }
}

QCoro::Task<> ChunkedSecretStore::clear()
{
    const auto manifest = co_await readManifest();
    co_await m_backend->remove(m_account);
    if (!manifest)
        co_return;
    for (int i = 0; i < manifest->chunks; ++i) {
        try {
            co_await m_backend->remove(chunkKey(manifest->generation, i));
        } catch (const SessionStoreException &error) {
            qCWarning(lcSupabase) << "[Supabase] could not remove a session chunk:"
                                  << error.toString();
        }
    }
}

FallbackSessionStore::FallbackSessionStore(std::unique_ptr<SessionStore> primary,
                                           std::unique_ptr<SessionStore> fallback)
    : m_primary(std::move(primary))
    , m_fallback(std::move(fallback))
{}

void FallbackSessionStore::switchToFallback(const QString &reason)
{
    m_usingFallback = true;
    // Weaker protection of the tokens than the user's system offers elsewhere: worth a warning.
    qCWarning(lcSupabase).noquote()
        << "[Supabase] no credential store available (" + reason +
               "); the session is kept in a file readable only by this user";
}

QCoro::Task<std::optional<QByteArray>> FallbackSessionStore::adoptFallback()
{
    std::optional<QByteArray> kept = co_await m_fallback->load();
    if (!kept)
        co_return std::nullopt;
    try {
        co_await m_primary->save(*kept);
    } catch (const SessionStoreException &error) {
        if (error.backendUnavailable())
            throw;
        // Kept where it is: the session still works from the file.
        qCWarning(lcSupabase) << "[Supabase] could not move the session into the credential store:"
                              << error.toString();
        co_return kept;
    }
    co_await dropFallback();
    co_return kept;
}

QCoro::Task<> FallbackSessionStore::dropFallback()
{
    if (m_fallbackDropped)
        co_return;
    m_fallbackDropped = true;
    try {
        co_await m_fallback->clear();
    } catch (const SessionStoreException &error) {
        qCWarning(lcSupabase) << "[Supabase] could not delete the session file:"
                              << error.toString();
    }
}

QCoro::Task<std::optional<QByteArray>> FallbackSessionStore::load()
{
    if (!m_usingFallback) {
        try {
            std::optional<QByteArray> stored = co_await m_primary->load();
            if (!stored)
                co_return co_await adoptFallback();
            co_await dropFallback();
            co_return stored;
        } catch (const SessionStoreException &error) {
            if (!error.backendUnavailable())
                throw;
            switchToFallback(error.toString());
        }
    }
    co_return co_await m_fallback->load();
}

QCoro::Task<> FallbackSessionStore::save(QByteArray data)
{
    if (!m_usingFallback) {
        try {
            co_await m_primary->save(data);
            co_await dropFallback();
            co_return;
        } catch (const SessionStoreException &error) {
            if (!error.backendUnavailable())
                throw;
            switchToFallback(error.toString());
        }
    }
    co_await m_fallback->save(std::move(data));
}

QCoro::Task<> FallbackSessionStore::clear()
{
    if (!m_usingFallback) {
        try {
            co_await m_primary->clear();
            co_await dropFallback();
            co_return;
        } catch (const SessionStoreException &error) {
            if (!error.backendUnavailable())
                throw;
            switchToFallback(error.toString());
        }
    }
    co_await m_fallback->clear();
}

std::shared_ptr<SessionStore> createSessionStore(const SessionStoreOptions &options)
{
    if (!options.forceFileVariable.isEmpty() &&
        qEnvironmentVariable(options.forceFileVariable.toLocal8Bit().constData()) == "file"_L1) {
        qCDebug(lcSupabase).noquote()
            << "[Supabase] session store: file (forced by " + options.forceFileVariable + ")";
        return std::make_shared<FileSessionStore>(options.fallbackFilePath);
    }
    return std::make_shared<FallbackSessionStore>(
        std::make_unique<ChunkedSecretStore>(makeKeychainBackend(options.service), options.account),
        std::make_unique<FileSessionStore>(options.fallbackFilePath));
}

} // namespace supabase
