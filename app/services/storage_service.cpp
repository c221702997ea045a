/*
 * Holds the key-value store in one Store object and carries changes from memory to the file. A
 * setter goes through put or removeKeys to change, which edits the values, raises version and
 * queues startWrite for a later event-loop turn. The writer thread works on a copy and posts its
 * result to finishWrite, which raises durable on success and resumes the coroutines waiting for
 * that version. init must come before the first change; until then reads find nothing and changes
 * fail.
 */
#include "services/storage_service.h"

#include "utils/private_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <coroutine>
#include <functional>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcStorage, "lumivast.storage")

namespace {

// One suspended waitStored call. It is resumed when a write covering its version ends or when the
// store is reopened; the reason of a failure is put in *error first. The pointer leads to a local
// variable of the waiting coroutine.
struct Waiter
{
    quint64 version;
    std::coroutine_handle<> handle;
    QString *error;
};

// durable never exceeds version, and the two are equal when no change is waiting for the disk.
// writeScheduled means a startWrite call is queued; writeInFlight means the writer thread has a
// copy whose result has not been handled yet.
struct Store
{
    Store() { pool.setMaxThreadCount(1); }

    QString path;
    QString loadError;
    QString lastWriteError;
    QJsonObject values;
    bool open = false;
    // False while changes may live in memory but must not touch the file, as when an unreadable
    // file could not be moved aside.
    bool writable = false;
    quint64 version = 0;    // bumped by every change
    quint64 durable = 0;    // the newest version known to be on disk
    quint64 generation = 0; // bumped by init, so results for an older file are ignored
    bool writeInFlight = false;
    bool writeScheduled = false;
    bool quitHooked = false;
    std::vector<Waiter> waiters;
    QThreadPool pool; // one thread: writes never overtake each other
    QObject context;  // on the UI thread; write results are posted to it
};

// The first call creates the store and so fixes the thread that context belongs to. It has to come
// from the UI thread, or write results would be delivered elsewhere.
Store &store()
{
    // Never destroyed: a write may still be finishing while the process exits.
    static Store *const instance = new Store;
    return *instance;
}

#ifdef Q_OS_UNIX
QString errnoText(int code)
{
    return qt_error_string(code);
}
#endif

// Returns an empty text on success and the reason otherwise, the same convention as writeFile.
QString syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    // The rename lives in the folder's entries; without this a power loss can undo it.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errnoText(errno);
    const int rc = ::fsync(fd);
    // Saved before close(), which may overwrite errno.
    const int code = errno;
    ::close(fd);
    if (rc != 0)
        return errnoText(code);
#else
    Q_UNUSED(folder)
#endif
    return {};
}

// Runs on the writer thread. The old file stays in place until the new one is complete on disk.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The store holds the user's profile: owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // flush() hands the buffered bytes to the system, so the fsync below covers the whole content.
    // The error text is taken before cancelWriting() gives up the temporary file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
#ifdef Q_OS_UNIX
    // commit() syncs as well but ignores a failure, which must not pass for a stored change.
    if (::fsync(file.handle()) != 0) {
        const QString error = errnoText(errno);
        file.cancelWriting();
        return error;
    }
#endif
    if (!file.commit())
        return file.errorString();
    // The new file is already in place here, yet a failure still counts as a failed write, because
    // the rename might not survive a power loss.
    return syncFolder(QFileInfo(path).absolutePath());
}

// Declared ahead because startWrite and finishWrite lead to each other.
void finishWrite(quint64 generation, quint64 version, const QString &error);

void startWrite()
{
    Store &s = store();
    s.writeScheduled = false;
    if (s.writeInFlight || !s.writable || s.durable >= s.version)
        return;
    // The worker gets its own copies, so the UI thread may go on changing the values while the
    // file is written. The version taken here tells finishWrite which changes the file contains.
    const QByteArray bytes = QJsonDocument(s.values).toJson(QJsonDocument::Compact);
    const quint64 version = s.version;
    const quint64 generation = s.generation;
    const QString path = s.path;
    s.writeInFlight = true;
    s.pool.start([bytes, version, generation, path] {
        const QString error = writeFile(path, bytes);
        QMetaObject::invokeMethod(
            &store().context,
            [generation, version, error] { finishWrite(generation, version, error); },
            Qt::QueuedConnection);
    });
}

void scheduleWrite()
{
    Store &s = store();
    // Nothing is queued while a write runs, as finishWrite starts the next one itself. For
    // example, two changes in one turn make version 2 and queue one write; a third change during
    // that write makes version 3. When the write ends, durable becomes 2, the first two callers
    // resume and a second write takes version 3.
    if (s.writeScheduled || s.writeInFlight || s.durable >= s.version)
        return;
    // Deferred to the next turn so that changes made together are written together.
    s.writeScheduled = true;
    QMetaObject::invokeMethod(
        &s.context, [] { startWrite(); }, Qt::QueuedConnection);
}

void resumeWaiters(quint64 upTo, const QString &error)
{
    Store &s = store();
    std::vector<Waiter> ready;
    // Waiters for newer versions go to the front and stay; the rest are taken out. With upTo 2,
    // those for versions 1 and 2 are resumed and one for version 3 keeps waiting.
    auto it = std::partition(s.waiters.begin(), s.waiters.end(),
                             [upTo](const Waiter &w) { return w.version > upTo; });
    ready.assign(it, s.waiters.end());
    s.waiters.erase(it, s.waiters.end());
    // Taken out first: a resumed caller may change the store again.
    for (const Waiter &waiter : ready) {
        *waiter.error = error;
        // Runs the caller's code right here until it suspends again or ends, not in a later turn.
        waiter.handle.resume();
    }
}

void finishWrite(quint64 generation, quint64 version, const QString &error)
{
    Store &s = store();
    // A result for a previously opened file must neither raise durable nor clear writeInFlight for
    // the current one.
    if (generation != s.generation)
        return;
    s.writeInFlight = false;
    if (error.isEmpty()) {
        s.durable = std::max(s.durable, version);
    } else {
        // durable stays behind version, so the next call of change queues another write even if
        // its edit alters nothing.
        s.lastWriteError = error;
        qCWarning(lcStorage).noquote() << "[Storage] Saving the local store failed:" << error;
    }
    // Changes made during the write were not queued by scheduleWrite; without this call they would
    // stay in memory until another change came along.
    if (s.version > version)
        startWrite();
    resumeWaiters(version, error);
}

// Suspends a coroutine until its version has been dealt with. It neither returns a value nor
// throws: the outcome goes through the error pointer, which waitStored checks after resuming.
class StoredAwaitable
{
public:
    StoredAwaitable(quint64 version, QString *error)
        : m_version(version)
        , m_error(error)
    {}
    [[nodiscard]] bool await_ready() const noexcept { return store().durable >= m_version; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        store().waiters.push_back({m_version, handle, m_error});
    }
    void await_resume() const noexcept {}

private:
    quint64 m_version;
    QString *m_error;
};

[[noreturn]] void throwWriteFailure(const QString &reason)
{
    throw StorageException(
        QStringLiteral("Exception: Could not save local data (%1)").arg(reason).toStdString());
}

// As a coroutine it keeps both failures in the task, so a setter does not throw at the call
// itself. immediateError is for changes that cannot be written at all, where waiting would never
// end.
QCoro::Task<> waitStored(quint64 version, QString immediateError)
{
    if (!immediateError.isEmpty())
        throwWriteFailure(immediateError);
    QString error;
    co_await StoredAwaitable(version, &error);
    if (!error.isEmpty())
        throwWriteFailure(error);
}

// Applies `edit` to the values; the task completes once the resulting state is on disk.
QCoro::Task<> change(const std::function<bool(QJsonObject &)> &edit)
{
    // This is a plain function that runs the edit before returning, so the references captured by
    // put and removeKeys need to live only for the call.
    Store &s = store();
    if (!s.open)
        return waitStored(0, QStringLiteral("the local store is not open"));
    if (edit(s.values))
        ++s.version;
    // The edit stays visible to reads although the task fails. An open store that is not writable
    // must have a loadError, since with an empty reason the caller would wait for a write that
    // never starts.
    if (!s.writable)
        return waitStored(s.version, s.loadError);
    scheduleWrite();
    return waitStored(s.version, {});
}

QCoro::Task<> put(const QString &key, const QJsonValue &value)
{
    return change([&key, &value](QJsonObject &values) {
        const auto it = values.constFind(key);
        // An equal value keeps the version, so saving it again costs no write once the file is up
        // to date.
        if (it != values.constEnd() && it.value() == value)
            return false;
        values.insert(key, value);
        return true;
    });
}

QCoro::Task<> removeKeys(const QStringList &keys)
{
    return change([&keys](QJsonObject &values) {
        bool changed = false;
        for (const QString &key : keys) {
            if (values.contains(key)) {
                values.remove(key);
                changed = true;
            }
        }
        return changed;
    });
}

std::optional<QList<QJsonObject>> objectArray(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    const QJsonArray array = doc.array();
    objects.reserve(array.size());
    for (const QJsonValue &value : array) {
        // One element of another kind rejects the whole text. Skipping it instead would let
        // callers write back a list that has silently lost entries.
        if (!value.isObject())
            return std::nullopt;
        objects.append(value.toObject());
    }
    return objects;
}

QString arrayText(const QList<QJsonObject> &objects)
{
    QJsonArray array;
    for (const QJsonObject &object : objects)
        array.append(object);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString asideName(const QString &path)
{
    const QString base =
        path + QStringLiteral(".corrupt-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    // When the timestamped name is taken, the same name is tried with -2, then -3, until a free
    // one is found.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// Reads the file into the values. A file that cannot be used is moved aside, never replaced.
void load(Store &s)
{
    const QFileInfo info(s.path);
    // exists() is false for a link whose target is gone. Such a link is not treated as an absent
    // file but goes on to the failed open below and is moved aside.
    if (!info.exists() && !info.isSymLink()) {
        s.writable = true;
        return;
    }
    QString problem;
    QFile file(s.path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            problem = error.errorString();
        else if (!doc.isObject())
            problem = QStringLiteral("not a JSON object");
        else
            s.values = doc.object();
        // Closed before the rename below, which Windows refuses for an open file.
        file.close();
    }
    if (problem.isEmpty()) {
        s.writable = true;
        return;
    }
    const QString aside = asideName(s.path);
    // After a successful move the store starts empty and writable, while loadError stays set to
    // report what happened.
    if (QFile::rename(s.path, aside)) {
        s.loadError = QStringLiteral("%1 could not be read (%2); it was kept as %3")
                          .arg(StorageService::kFileName, problem, QFileInfo(aside).fileName());
        s.writable = true;
    } else {
        s.loadError =
            QStringLiteral("%1 could not be read (%2) nor moved aside; changes are not saved")
                .arg(StorageService::kFileName, problem);
        s.writable = false;
    }
    qCWarning(lcStorage).noquote() << "[Storage]" << s.loadError;
}

} // namespace

void StorageService::init()
{
    const QString fromEnv = qEnvironmentVariable("LUMIVAST_DATA_HOME");
    init(fromEnv.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                           : fromEnv);
}

void StorageService::init(const QString &folder)
{
    Store &s = store();
    // Pending changes belong to the old path, so they are written before path and values are
    // replaced.
    if (s.open)
        flush();
    ++s.generation;
    // Anyone still waiting was waiting for the previous file.
    resumeWaiters(s.version, QStringLiteral("the local store was reopened"));
    s.values = {};
    // version keeps counting across files. Making durable equal to it marks the new file as up to
    // date, so opening alone writes nothing.
    s.durable = s.version;
    s.writeInFlight = false;
    s.writeScheduled = false;
    s.loadError.clear();
    s.lastWriteError.clear();
    s.path = QDir(folder).absoluteFilePath(kFileName);
    s.open = true;
    s.writable = false;
    if (!PrivateFolder::make(QFileInfo(s.path).absolutePath())) {
        s.loadError = QStringLiteral("the folder %1 cannot be created").arg(folder);
        qCWarning(lcStorage).noquote() << "[Storage]" << s.loadError;
    } else {
        load(s);
    }
    // Connected once, however often the store is opened. If no application object exists yet, a
    // later init makes the connection.
    if (!s.quitHooked && QCoreApplication::instance()) {
        s.quitHooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &s.context,
                         [] { flush(); });
    }
}

bool StorageService::isOpen()
{
    return store().open;
}

QString StorageService::filePath()
{
    return store().path;
}

QString StorageService::loadError()
{
    return store().loadError;
}

QString StorageService::lastWriteError()
{
    return store().lastWriteError;
}

bool StorageService::flush()
{
    Store &s = store();
    // A queued start takes two rounds: the first runs startWrite, the second waits for the worker
    // and delivers finishWrite. Further rounds follow if newer changes started another write. A
    // failed write is not repeated here, so the loop ends and the result is false.
    while (s.writeInFlight || s.writeScheduled) {
        s.pool.waitForDone();
        // Delivers the posted result (and a scheduled start) now instead of in a later turn.
        QCoreApplication::sendPostedEvents(&s.context, QEvent::MetaCall);
    }
    return s.durable >= s.version;
}

QString StorageService::toJsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<QJsonObject> StorageService::getUserData()
{
    const auto text = getString(kUserData);
    if (!text)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QCoro::Task<> StorageService::setUserData(const QJsonObject &data)
{
    // The object is stored as JSON text inside a string value, not as a nested object; getUserData
    // parses that text again.
    return setString(kUserData, toJsonText(data));
}

bool StorageService::hasSeenOnboarding()
{
    return getBool(kOnboardingSeen).value_or(false);
}

QList<QJsonObject> StorageService::getUploadQueue()
{
    const auto text = getString(kUploadQueue);
    if (!text || text->isEmpty())
        return {};
    return objectArray(*text).value_or(QList<QJsonObject>{});
}

QCoro::Task<> StorageService::saveUploadQueue(const QList<QJsonObject> &items)
{
    return setString(kUploadQueue, arrayText(items));
}

QCoro::Task<> StorageService::updateInUploadQueue(const QJsonObject &item)
{
    const QJsonValue id = item.value(QLatin1String("id"));
    QList<QJsonObject> queue = getUploadQueue();
    if (id.isString()) {
        for (QJsonObject &entry : queue) {
            if (entry.value(QLatin1String("id")) == id) {
                entry = item;
                return saveUploadQueue(queue);
            }
        }
    }
    // An edit that alters nothing still gives a proper task: it completes once earlier changes are
    // on disk and fails if the store is not open.
    return change([](QJsonObject &) { return false; });
}

QCoro::Task<> StorageService::removeFromUploadQueue(const QString &id)
{
    QList<QJsonObject> queue = getUploadQueue();
    const auto removed = queue.removeIf([&id](const QJsonObject &entry) {
        // toString() is empty for a missing or numeric id, so without isString() an empty argument
        // would remove those entries too.
        const QJsonValue entryId = entry.value(QLatin1String("id"));
        return entryId.isString() && entryId.toString() == id;
    });
    if (removed == 0)
        return change([](QJsonObject &) { return false; });
    return saveUploadQueue(queue);
}

QList<QJsonObject> StorageService::getUploadHistory()
{
    return getUploadHistory(QDateTime::currentDateTime());
}

QList<QJsonObject> StorageService::getUploadHistory(const QDateTime &now)
{
    const auto text = getString(kUploadHistory);
    if (!text || text->isEmpty())
        return {};
    const auto records = objectArray(*text);
    if (!records)
        return {};
    const QDateTime cutoff = now.addSecs(-kHistoryMaxAgeSeconds);
    QList<QJsonObject> kept;
    for (const QJsonObject &record : *records) {
        QDateTime completedAt = QDateTime::fromString(
            record.value(QLatin1String("completedAt")).toString(), Qt::ISODateWithMs);
        if (!completedAt.isValid())
            completedAt = now;
        // The limit is strict: a record exactly 604,800 seconds old is dropped and one a second
        // younger is kept. An unreadable time was replaced by now and therefore passes.
        if (completedAt > cutoff)
            kept.append(record);
    }
    if (kept.size() != records->size()) {
        // Not awaited: readers get the pruned list now, a failed write is logged.
        [[maybe_unused]] auto write = setString(kUploadHistory, arrayText(kept));
    }
    return kept;
}

QCoro::Task<> StorageService::clearUploadHistory()
{
    return remove(kUploadHistory);
}

QStringList StorageService::keysClearedByClearAdCappingState()
{
    // clearAll uses this list as well, so a key added here is also removed at sign-out.
    return {kAdTodayCount, kAdTodayDate, kAdLastShownTs, kAdConsecutiveFailures, kAdCooldownUntil};
}

QStringList StorageService::keysClearedByClearAll()
{
    // The upload queue, the history and the onboarding flag are not listed and so survive
    // clearAll.
    return QStringList{kAccessToken, kRefreshToken, kUserData} + keysClearedByClearAdCappingState();
}

QCoro::Task<> StorageService::clearAll()
{
    // Removed in memory one after the other; the file is written once with all of them gone.
    return removeKeys(keysClearedByClearAll());
}

QCoro::Task<> StorageService::clearAdCappingState()
{
    return removeKeys(keysClearedByClearAdCappingState());
}

bool StorageService::contains(const QString &key)
{
    // True for a value of any type, so a typed getter may still return none for the same key.
    return store().values.contains(key);
}

std::optional<QString> StorageService::getString(const QString &key)
{
    const QJsonValue value = store().values.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> StorageService::getInt(const QString &key)
{
    const QJsonValue value = store().values.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() gives 0 for a number with a fraction, so 2.5 fails the comparison below and
    // reads as none instead of being rounded.
    const qint64 integer = value.toInteger();
    if (double(integer) != value.toDouble())
        return std::nullopt;
    return integer;
}

std::optional<bool> StorageService::getBool(const QString &key)
{
    const QJsonValue value = store().values.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

QCoro::Task<> StorageService::setString(const QString &key, const QString &value)
{
    return put(key, value);
}

QCoro::Task<> StorageService::setInt(const QString &key, qint64 value)
{
    return put(key, QJsonValue(value));
}

QCoro::Task<> StorageService::setBool(const QString &key, bool value)
{
    return put(key, value);
}

QCoro::Task<> StorageService::remove(const QString &key)
{
    // Removing an absent key does not raise the version; the task then waits only for earlier
    // changes.
    return removeKeys({key});
}
