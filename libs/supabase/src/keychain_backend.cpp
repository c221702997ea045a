/*
 * Keeps secrets in the system's credential store by wrapping QtKeychain jobs in coroutines. Each
 * operation sets up a job in its own coroutine frame, waits for it in run() and turns its error
 * into a result or a SessionStoreException. A missing entry is a normal outcome for reading and
 * removing, not an error.
 */
#include "supabase/exceptions.h"
#include "supabase/session_store.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

// These errors are taken to mean that no store is usable at all. The flag travels in the
// exception, so a catcher can tell this from, say, a denied access.
bool meansNoStore(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

[[noreturn]] void fail(const QKeychain::Job &job)
{
    throw SessionStoreException(u"credential store: "_s + job.errorString(),
                                meansNoStore(job.error()));
}

class KeychainBackend final : public SecretBackend
{
public:
    explicit KeychainBackend(QString service)
        : m_service(std::move(service))
    {}

    QCoro::Task<std::optional<QByteArray>> read(QString key) override
    {
        QKeychain::ReadPasswordJob job(m_service);
        // The job lives in the coroutine frame, so it must not delete itself when it finishes.
        job.setAutoDelete(false);
        job.setKey(key);
        co_await run(job);
        if (job.error() == QKeychain::EntryNotFound)
            co_return std::nullopt;
        if (job.error() != QKeychain::NoError)
            fail(job);
        co_return job.binaryData();
    }

    QCoro::Task<> write(QString key, QByteArray value) override
    {
        QKeychain::WritePasswordJob job(m_service);
        job.setAutoDelete(false);
        job.setKey(key);
        job.setBinaryData(value);
        co_await run(job);
        if (job.error() != QKeychain::NoError)
            fail(job);
    }

    QCoro::Task<> remove(QString key) override
    {
        QKeychain::DeletePasswordJob job(m_service);
        job.setAutoDelete(false);
        job.setKey(key);
        co_await run(job);
        // Removing a key that is not there counts as success, so the call can be repeated.
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
            fail(job);
    }

private:
    static QCoro::Task<> run(QKeychain::Job &job)
    {
        // Catches a job that finishes inside start(): its signal would already be over, and the
        // await below would never resume.
        bool finished = false;
        QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
        job.start();
        if (!finished)
            co_await qCoro(&job, &QKeychain::Job::finished);
    }

    QString m_service;
};

} // namespace

std::unique_ptr<SecretBackend> makeKeychainBackend(const QString &service)
{
    return std::make_unique<KeychainBackend>(service);
}

} // namespace supabase
