/*
 * Checks the life of a sign-in session: reading its expiry from a token, parsing it from the
 * server's answer, deciding when to refresh or retry, and storing it. The storage tests stack the
 * real stores on fake backends: ChunkedSecretStore splits a session over a size-limited backend,
 * and FallbackSessionStore joins that to a FileSessionStore. Store operations are coroutines, so
 * the tests pass each task to wait() before looking at its effects. The fakes write to maps owned
 * by the test, which lets it inspect or damage what was stored.
 */
#include "supabase/exceptions.h"
#include "supabase/jwt.h"
#include "supabase/refresh_policy.h"
#include "supabase/session.h"
#include "supabase/session_store.h"
#include "test_tokens.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include "coro_wait.h"

using namespace Qt::StringLiterals;

using namespace supabase;

namespace {

/// A credential store that refuses what the Windows store refuses: secrets over 2560 bytes.
class LimitedBackend final : public SecretBackend
{
public:
    // Owned by the test and not by the backend, so the contents outlive the store that holds this
    // object. Several backends can share one map, which is how the takeover test imitates a
    // restart. The map must outlive them all.
    QMap<QString, QByteArray> *secrets;
    // Size of the largest value accepted so far, kept outside the object because the store takes
    // ownership of the backend.
    int *largestWrite;

    LimitedBackend(QMap<QString, QByteArray> *store, int *largest)
        : secrets(store)
        , largestWrite(largest)
    {}

    // The key is taken by value: a coroutine copies such parameters into its frame, so they stay
    // valid across a suspension, which a reference would not guarantee.
    QCoro::Task<std::optional<QByteArray>> read(QString key) override
    {
        // A missing key gives nullopt and not an empty array, so callers can tell "nothing stored"
        // from "stored empty".
        if (!secrets->contains(key))
            co_return std::nullopt;
        co_return secrets->value(key);
    }
    QCoro::Task<> write(QString key, QByteArray value) override
    {
        // The check comes before any change, so a refused write leaves both the map and the
        // recorded maximum as they were. A value of exactly maxSecretBytes is accepted.
        if (value.size() > maxSecretBytes)
            throw SessionStoreException(u"blob too large"_s);
        *largestWrite = std::max(*largestWrite, static_cast<int>(value.size()));
        secrets->insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        secrets->remove(key);
        co_return;
    }
};

// Imitates a system without a credential store. These methods contain no co_await or co_return, so
// they are ordinary functions and throw at the call itself, before any task exists.
class MissingBackend final : public SecretBackend
{
public:
    QCoro::Task<std::optional<QByteArray>> read(QString) override { throw unavailable(); }
    QCoro::Task<> write(QString, QByteArray) override { throw unavailable(); }
    QCoro::Task<> remove(QString) override { throw unavailable(); }

private:
    static SessionStoreException unavailable()
    {
        // The true flag is what sets this error apart from the size error in LimitedBackend, which
        // leaves that argument at its default.
        return SessionStoreException(u"no backend"_s, true);
    }
};

// The 6000-character bio pushes the result past two full secrets (2 * 2560 = 5120 bytes), so at
// least three chunks are needed. The inputs are fixed, so repeated calls can be compared with each
// other.
QByteArray bigSession()
{
    QJsonObject answer = tokenAnswer(2000000000, u"r-1"_s);
    QJsonObject user = answer.value(u"user"_s).toObject();
    user.insert(u"user_metadata"_s, QJsonObject{{u"bio"_s, QString(6000, QLatin1Char('x'))}});
    // value() returned a copy, so the edited user has to be put back or the long bio would be
    // lost.
    answer.insert(u"user"_s, user);
    return QJsonDocument(Session::fromJson(answer, 0)->toJson()).toJson(QJsonDocument::Compact);
}

} // namespace

class SessionTest final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void jwtExpiry_data();
    void jwtExpiry();
    void sessionFromJson();
    void refreshDecisions_data();
    void refreshDecisions();
    void retryBackoff();
    void fileStoreRoundTrip();
    void chunkedStoreRespectsLimit();
    void chunkedStoreDetectsDamage();
    void fallbackSwitchesOnce();
    void aWorkingKeychainTakesOverTheFallbackFile_data();
    void aWorkingKeychainTakesOverTheFallbackFile();
    void factoryHonoursTheForceVariable();
};

void SessionTest::jwtExpiry_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<qint64>("expected"); // -1: none
    QTest::newRow("exp claim") << makeJwt({{u"exp"_s, 1767225600}}) << qint64(1767225600);
    // The fraction is cut and not rounded: 1767225600.9 gives 1767225600, so a token never appears
    // to live longer than it does.
    QTest::newRow("fractional exp floors")
        << makeJwt({{u"exp"_s, 1767225600.9}}) << qint64(1767225600);
    QTest::newRow("no exp") << makeJwt({{u"sub"_s, u"x"_s}}) << qint64(-1);
    // Only a JSON number counts as an expiry; a numeral in a string is treated like a missing
    // claim.
    QTest::newRow("exp as text") << makeJwt({{u"exp"_s, u"1"_s}}) << qint64(-1);
    QTest::newRow("two parts") << u"a.b"_s << qint64(-1);
    QTest::newRow("not base64") << u"a.!!!.c"_s << qint64(-1);
    QTest::newRow("payload not JSON") << u"a.bm90IGpzb24.c"_s << qint64(-1);
    QTest::newRow("anon key")
        << u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJzdXBhYmFzZSIsInJlZiI6Imx1bW"
           "l2YXN0bG9jYWwiLCJyb2xlIjoiYW5vbiIsImlhdCI6MTc2NTAwMDAwMCwiZXhwIjoyMDgwMDAw"
           "MDAwfQ.G50Vrpt7BKPzeBo-1IF_PPV5r1QIOoxqNy__s2E-xiA"_s
        << qint64(2080000000);
}

void SessionTest::jwtExpiry()
{
    QFETCH(QString, token);
    QFETCH(qint64, expected);
    QCOMPARE(jwt::expiry(token).value_or(-1), expected);
}

void SessionTest::sessionFromJson()
{
    const auto session = Session::fromJson(tokenAnswer(1767225600, u"r-1"_s), 0);
    QVERIFY(session);
    QCOMPARE(session->expiresAt(), qint64(1767225600)); // the token's exp wins over expires_at
    QCOMPARE(session->userId(), u"u-1"_s);
    QCOMPARE(session->refreshToken(), u"r-1"_s);

    // Stored sessions are read back through the same parser, so writing and reading again must
    // lose nothing.
    const auto restored = Session::fromJson(session->toJson(), 0);
    QVERIFY(restored);
    QCOMPARE(restored->toJson(), session->toJson());

    // With a token that is not a JWT there is no exp claim to read, so expires_at from the answer,
    // 1000 here, takes over.
    QJsonObject opaque = tokenAnswer(1, u"r"_s);
    opaque.insert(u"access_token"_s, u"opaque"_s);
    QCOMPARE(Session::fromJson(opaque, 0)->expiresAt(), qint64(1000));
    opaque.remove(u"expires_at"_s);
    // Without expires_at the expiry is counted from the current time, which is passed in
    // milliseconds: 5000000 ms is 5000 s, plus a lifetime of 3600 s.
    QCOMPARE(Session::fromJson(opaque, 5000000)->expiresAt(), qint64(5000 + 3600));

    for (const char *key : {"access_token", "refresh_token", "user"}) {
        // A fresh answer in each round ensures that exactly one key is missing at a time.
        QJsonObject broken = tokenAnswer(1, u"r"_s);
        broken.remove(QLatin1String(key));
        QVERIFY2(!Session::fromJson(broken, 0), key);
    }
    QJsonObject noId = tokenAnswer(1, u"r"_s);
    noId.insert(u"user"_s, QJsonObject{{u"id"_s, 7}});
    QVERIFY(!Session::fromJson(noId, 0));
    QVERIFY(!Session().isValid());
}

// Both limits are exclusive. The tick refreshes with less than 40 s left, a request only with less
// than 30 s, so exactly 40000 ms and 30000 ms do not yet trigger their check.
void SessionTest::refreshDecisions_data()
{
    QTest::addColumn<qint64>("secondsLeftMs");
    QTest::addColumn<bool>("onTick");
    QTest::addColumn<bool>("beforeRequest");
    QTest::newRow("an hour left") << qint64(3600000) << false << false;
    QTest::newRow("40 s left") << qint64(40000) << false << false;
    QTest::newRow("39.999 s left") << qint64(39999) << true << false;
    QTest::newRow("30 s left") << qint64(30000) << true << false;
    QTest::newRow("29.999 s left") << qint64(29999) << true << true;
    QTest::newRow("expired") << qint64(-5000) << true << true;
}

void SessionTest::refreshDecisions()
{
    QFETCH(qint64, secondsLeftMs);
    QFETCH(bool, onTick);
    QFETCH(bool, beforeRequest);
    const qint64 expiresAt = 1767225600;
    // Expiry is in seconds and the clock in milliseconds, hence the factor. A negative remainder
    // puts the clock after the expiry: -5000 means it passed 5 s ago.
    const qint64 now = expiresAt * 1000 - secondsLeftMs;
    QCOMPARE(refresh::dueOnTick(expiresAt, now), onTick);
    QCOMPARE(refresh::dueBeforeRequest(expiresAt, now), beforeRequest);
}

// The arguments are the attempt number and the milliseconds already spent. The delay starts at 400
// and doubles, and each elapsed value is the sum of the delays before it: 400 + 800 = 1200, then
// 2800, then 6000.
void SessionTest::retryBackoff()
{
    QCOMPARE(refresh::retryDelayMs(1, 0).value_or(-1), qint64(400));
    QCOMPARE(refresh::retryDelayMs(2, 400).value_or(-1), qint64(800));
    QCOMPARE(refresh::retryDelayMs(3, 1200).value_or(-1), qint64(1600));
    QCOMPARE(refresh::retryDelayMs(4, 2800).value_or(-1), qint64(3200));
    QVERIFY(!refresh::retryDelayMs(5, 6000)); // 6.4 s more would pass the 10 s budget
    // The budget also stops a first retry: 9700 + 400 = 10100 ms is over 10000.
    QVERIFY(!refresh::retryDelayMs(1, 9700));
}

void SessionTest::fileStoreRoundTrip()
{
    QTemporaryDir dir;
    // The nested directory does not exist yet, so save() has to create it.
    const QString path = dir.filePath(u"nested/session.json"_s);
    FileSessionStore store(path);
    QVERIFY(!wait(store.load()));
    wait(store.save(bigSession()));
    // The comparison is exact, so any group or other bit fails it. Qt reports the owner's rights a
    // second time as user rights when the current user owns the file.
    QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadUser | QFileDevice::WriteUser);
    QCOMPARE(wait(store.load()).value_or(QByteArray()), bigSession());
    // The second value is much shorter than the first, so leftover bytes from an incomplete
    // overwrite would show up in the next load.
    wait(store.save("second"));
    QCOMPARE(wait(store.load()).value_or(QByteArray()), QByteArray("second"));
    wait(store.clear());
    QVERIFY(!QFile::exists(path));
    QVERIFY(!wait(store.load()));
    // Clearing twice must work, as the file is already gone here.
    wait(store.clear());
}

void SessionTest::chunkedStoreRespectsLimit()
{
    QMap<QString, QByteArray> secrets;
    int largest = 0;
    ChunkedSecretStore store(std::make_unique<LimitedBackend>(&secrets, &largest),
                             u"sb-localhost-auth-token"_s);
    const QByteArray payload = bigSession();
    // Guards the test's own premise: a payload that fitted into one or two secrets would hardly
    // exercise the splitting.
    QVERIFY(payload.size() > 2 * maxSecretBytes);

    QVERIFY(!wait(store.load()));
    wait(store.save(payload));
    QVERIFY(largest <= maxSecretBytes);
    QCOMPARE(wait(store.load()).value_or(QByteArray()), payload);
    // Remembers the keys of the first save, so that the check below can prove its chunks were
    // removed. Only the manifest key is used again.
    const auto firstKeys = secrets.keys();

    wait(store.save("small"));
    QCOMPARE(wait(store.load()).value_or(QByteArray()), QByteArray("small"));
    QCOMPARE(secrets.size(), 2); // manifest + one chunk: the old generation is gone
    for (const auto &key : firstKeys) {
        if (key != u"sb-localhost-auth-token"_s)
            QVERIFY2(!secrets.contains(key), qPrintable(key));
    }

    wait(store.clear());
    QVERIFY(secrets.isEmpty());
    QVERIFY(!wait(store.load()));

    // 5121 is two full chunks of 2560 and one byte, so three pieces. An exact fit must not add an
    // empty piece, and empty input gives none.
    QCOMPARE(splitSecret(QByteArray(5121, 'a'), 2560).size(), 3);
    QCOMPARE(splitSecret(QByteArray(2560, 'a'), 2560).size(), 1);
    QVERIFY(splitSecret(QByteArray(), 2560).isEmpty());
}

// Each step damages the same stored session further: first a changed byte, then a missing chunk,
// then a broken manifest. In every case load() must report nothing stored and log its own warning.
// ignoreMessage() has to precede the load, and it fails the test if the warning does not appear.
void SessionTest::chunkedStoreDetectsDamage()
{
    QMap<QString, QByteArray> secrets;
    int largest = 0;
    ChunkedSecretStore store(std::make_unique<LimitedBackend>(&secrets, &largest), u"acct"_s);
    wait(store.save(bigSession()));
    const QString chunk = u"acct.g1.1"_s;
    QVERIFY(secrets.contains(chunk));

    // Overwrites one byte and keeps the length, so a size check alone could not notice the damage.
    secrets[chunk][10] = '#';
    QTest::ignoreMessage(QtWarningMsg, "[Supabase] stored session fails its checksum; ignored");
    QVERIFY(!wait(store.load()));

    secrets.remove(chunk);
    QTest::ignoreMessage(QtWarningMsg, "[Supabase] stored session is incomplete; ignored");
    QVERIFY(!wait(store.load()));

    secrets[u"acct"_s] = "not json";
    QTest::ignoreMessage(QtWarningMsg, "[Supabase] stored session manifest is unreadable; ignored");
    QVERIFY(!wait(store.load()));
    // A damaged manifest does not block the next save.
    wait(store.save("fresh"));
    QCOMPARE(wait(store.load()).value_or(QByteArray()), QByteArray("fresh"));
}

namespace {
// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own.
QStringList capturedLines;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines << message;
}
} // namespace

void SessionTest::fallbackSwitchesOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"session.json"_s);
    FallbackSessionStore store(
        std::make_unique<ChunkedSecretStore>(std::make_unique<MissingBackend>(), u"acct"_s),
        std::make_unique<FileSessionStore>(path));
    capturedLines.clear();
    const auto previous = qInstallMessageHandler(capture);
    QVERIFY(!wait(store.load()));
    wait(store.save("kept"));
    const auto loaded = wait(store.load());
    // Has to be checked before clear(), which deletes the file again.
    QVERIFY(QFile::exists(path));
    wait(store.clear());
    qInstallMessageHandler(previous);

    QVERIFY(store.usingFallback());
    QCOMPARE(loaded.value_or(QByteArray()), QByteArray("kept"));
    QVERIFY(!QFile::exists(path));
    // Four operations ran against the missing backend, yet the notice may appear only once: after
    // the first failure the store stays with the file.
    QCOMPARE(capturedLines.filter(u"no credential store available"_s).size(), 1);
    QVERIFY(capturedLines.filter(u"readable only by this user"_s).size() == 1);
}

// An empty inKeychain means that the keychain starts without a session. The loaded column is
// compared only when the first action is a load, so it stays empty in the save and clear rows.
void SessionTest::aWorkingKeychainTakesOverTheFallbackFile_data()
{
    QTest::addColumn<QByteArray>("inKeychain");
    QTest::addColumn<QByteArray>("inFile");
    QTest::addColumn<QByteArray>("firstAction"); // "load", "save" or "clear"
    QTest::addColumn<QByteArray>("loaded");      // what the first load answers
    QTest::addColumn<QByteArray>("inKeychainAfter");
    QTest::newRow("file of a run without keychain, moved in")
        << QByteArray() << QByteArray("from-file") << QByteArray("load") << QByteArray("from-file")
        << QByteArray("from-file");
    // When both places hold a session the keychain wins, and the file is deleted without being
    // copied over.
    QTest::newRow("stale file beside the keychain's session")
        << QByteArray("current") << QByteArray("stale") << QByteArray("load")
        << QByteArray("current") << QByteArray("current");
    QTest::newRow("a save removes the file")
        << QByteArray() << QByteArray("stale") << QByteArray("save") << QByteArray()
        << QByteArray("saved");
    QTest::newRow("sign-out removes the file")
        << QByteArray("current") << QByteArray("stale") << QByteArray("clear") << QByteArray()
        << QByteArray();
}

void SessionTest::aWorkingKeychainTakesOverTheFallbackFile()
{
    QFETCH(QByteArray, inKeychain);
    QFETCH(QByteArray, inFile);
    QFETCH(QByteArray, firstAction);
    QFETCH(QByteArray, loaded);
    QFETCH(QByteArray, inKeychainAfter);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"session.json"_s);
    QMap<QString, QByteArray> secrets;
    int largest = 0;
    // Each call builds a new store over the same map and path, which imitates another start of the
    // program.
    const auto open = [&] {
        return std::make_unique<FallbackSessionStore>(
            std::make_unique<ChunkedSecretStore>(
                std::make_unique<LimitedBackend>(&secrets, &largest), u"acct"_s),
            std::make_unique<FileSessionStore>(path));
    };
    if (!inKeychain.isEmpty())
        wait(ChunkedSecretStore(std::make_unique<LimitedBackend>(&secrets, &largest), u"acct"_s)
                 .save(inKeychain));
    wait(FileSessionStore(path).save(inFile));
    QVERIFY(QFile::exists(path));

    auto store = open();
    if (firstAction == "load")
        QCOMPARE(wait(store->load()).value_or(QByteArray()), loaded);
    else if (firstAction == "save")
        wait(store->save("saved"));
    else
        wait(store->clear());
    QVERIFY(!store->usingFallback());
    QVERIFY2(!QFile::exists(path), "the session file outlived a working keychain");
    // The next start finds the session in the keychain alone.
    QCOMPARE(wait(open()->load()).value_or(QByteArray()), inKeychainAfter);
}

void SessionTest::factoryHonoursTheForceVariable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s/session.json"_s);
    qputenv("SUPABASE_TEST_SECRET_STORE", "file");
    const auto store =
        createSessionStore({u"test-service"_s, u"acct"_s, path, u"SUPABASE_TEST_SECRET_STORE"_s});
    // The variable is removed before the store is used, so the choice must have been made at
    // creation. This also keeps the setting away from later code in the process.
    qunsetenv("SUPABASE_TEST_SECRET_STORE");
    wait(store->save("forced"));
    QVERIFY(QFile::exists(path));
    // Masks out everything but the read bits for group and others; both must be unset.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    QCOMPARE(wait(store->load()).value_or(QByteArray()), QByteArray("forced"));
}

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
