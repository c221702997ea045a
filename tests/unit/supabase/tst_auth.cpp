#include "scripted_server.h"
#include "supabase/auth.h"
#include "supabase/client.h"
#include "supabase/exceptions.h"
#include "supabase/session_store.h"
#include "test_tokens.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "coro_wait.h"

using namespace Qt::StringLiterals;

using namespace supabase;
using Event = Auth::Event;

namespace {

qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

QByteArray stored(const QJsonObject &answer)
{
    return QJsonDocument(Session::fromJson(answer, 0)->toJson()).toJson(QJsonDocument::Compact);
}

QJsonObject storedJson(const std::shared_ptr<MemorySessionStore> &store)
{
    const auto bytes = wait(store->load());
    return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject{};
}

QJsonObject bodyOf(const ScriptedServer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

ScriptedServer::Reply authError(int status, const QByteArray &code, const QByteArray &message)
{
    auto reply = ScriptedServer::json(status, R"({"code":")" + code + R"(","message":")" + message +
                                                  R"("})");
    reply.headers.append({QByteArray("X-Supabase-Api-Version"), QByteArray("2024-01-01")});
    return reply;
}

/// A client on the scripted server with a memory store, and a spy on its auth events.
struct Fixture
{
    ScriptedServer server;
    std::shared_ptr<MemorySessionStore> store = std::make_shared<MemorySessionStore>();
    std::unique_ptr<Client> client;
    std::unique_ptr<QSignalSpy> events;

    Fixture() { restart(); }

    void restart()
    {
        events.reset();
        ClientOptions options;
        options.url = QUrl::fromEncoded(server.baseUrl());
        options.anonKey = u"anon-key"_s;
        options.sessionStore = store;
        options.autoRefreshToken = false;
        client = std::make_unique<Client>(options);
        events = std::make_unique<QSignalSpy>(&client->auth(), &Auth::authStateChanged);
    }

    Auth &auth() { return client->auth(); }

    [[nodiscard]] QList<Event> eventList() const
    {
        QList<Event> list;
        for (const auto &args : *events)
            list << args.at(0).value<Event>();
        return list;
    }

    void signIn(qint64 exp, const QString &refreshToken)
    {
        wait(store->save(stored(tokenAnswer(exp, refreshToken))));
        wait(auth().initialize());
        QTRY_COMPARE(events->size(), 1);
        events->clear();
    }
};

} // namespace

class AuthTest final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void verifySignsInAndPersists();
    void restoredSessionIsCurrentBeforeAnyAnswer();
    void expiredStoredSessionRefreshesInBackground();
    void concurrentRequestsShareOneRefresh();
    void refreshRetriesAServerError();
    void refreshTimingFollowsTheClock();
    void refreshFailuresKeepOrEndTheSession_data();
    void refreshFailuresKeepOrEndTheSession();
    void updateUserReplacesTheUser();
    void signOutClearsLocalStateFirst_data();
    void signOutClearsLocalStateFirst();
    void eventsArriveAfterTheCallerYields();
    void userCallsNeedASession();
    void unreadableStoredSessionStartsSignedOut();
};

void AuthTest::verifySignsInAndPersists()
{
    Fixture f;
    const qint64 exp = nowSecs() + 3600;
    f.server.setHandler([&](const ScriptedServer::Request &request) {
        if (request.target == "/auth/v1/verify")
            return ScriptedServer::json(
                200, QJsonDocument(tokenAnswer(exp, u"r-1"_s)).toJson(QJsonDocument::Compact));
        return ScriptedServer::json(200, "[]");
    });
    wait(f.auth().initialize());
    wait(f.auth().signInWithOtp(u"+4917612345678"_s));
    const Session session = wait(f.auth().verifyOtp(u"+4917612345678"_s, u"123456"_s));

    const auto &otp = f.server.requests().at(0);
    QCOMPARE(otp.target, QByteArray("/auth/v1/otp"));
    QCOMPARE(bodyOf(otp).value(u"channel"_s).toString(), u"sms"_s);
    QCOMPARE(bodyOf(otp).value(u"create_user"_s).toBool(), true);
    QCOMPARE(bodyOf(otp).value(u"phone"_s).toString(), u"+4917612345678"_s);
    const auto &verify = f.server.requests().at(1);
    QCOMPARE(bodyOf(verify).value(u"type"_s).toString(), u"sms"_s);
    QCOMPARE(bodyOf(verify).value(u"token"_s).toString(), u"123456"_s);
    QCOMPARE(verify.headers.value("authorization"), QByteArray("Bearer anon-key"));
    QCOMPARE(verify.headers.value("x-supabase-api-version"), QByteArray("2024-01-01"));

    QCOMPARE(session.expiresAt(), exp);
    QCOMPARE(f.auth().currentSession()->userId(), u"u-1"_s);
    QCOMPARE(storedJson(f.store).value(u"refresh_token"_s).toString(), u"r-1"_s);
    QTRY_COMPARE(f.eventList(), (QList<Event>{Event::InitialSession, Event::SignedIn}));
    QCOMPARE(f.events->last().at(1).value<Session>().userId(), u"u-1"_s);

    wait(f.client->from(u"users"_s).execute());
    QCOMPARE(f.server.requests().last().headers.value("authorization"),
             "Bearer " + session.accessToken().toLatin1());
    QCOMPARE(f.server.requests().last().headers.value("apikey"), QByteArray("anon-key"));
}

void AuthTest::restoredSessionIsCurrentBeforeAnyAnswer()
{
    Fixture f;
    wait(f.store->save(stored(tokenAnswer(nowSecs() + 3600, u"r-1"_s))));
    auto task = f.auth().initialize();
    // The memory store answers at once, so the session is current before the event loop runs.
    QVERIFY(f.auth().currentSession());
    QCOMPARE(f.auth().currentUser().value(u"id"_s).toString(), u"u-1"_s);
    wait(std::move(task));
    QTRY_COMPARE(f.eventList(), QList<Event>{Event::InitialSession});
    QVERIFY(f.events->first().at(1).value<Session>().isValid());
    QCOMPARE(f.server.requests().size(), 0);
}

void AuthTest::expiredStoredSessionRefreshesInBackground()
{
    Fixture f;
    const qint64 newExp = nowSecs() + 3600;
    f.server.setHandler([&](const auto &) {
        return ScriptedServer::json(
            200, QJsonDocument(tokenAnswer(newExp, u"r-2"_s)).toJson(QJsonDocument::Compact));
    });
    wait(f.store->save(stored(tokenAnswer(nowSecs() - 100, u"r-1"_s))));
    f.auth().startAutoRefresh();
    wait(f.auth().initialize());
    QCOMPARE(f.auth().currentSession()->refreshToken(), u"r-1"_s);
    QTRY_COMPARE(f.eventList(), (QList<Event>{Event::InitialSession, Event::TokenRefreshed}));
    QCOMPARE(f.server.countOf("/auth/v1/token?grant_type=refresh_token"), 1);
    QCOMPARE(bodyOf(f.server.requests().first()).value(u"refresh_token"_s).toString(), u"r-1"_s);
    QCOMPARE(f.auth().currentSession()->expiresAt(), newExp);
    QCOMPARE(storedJson(f.store).value(u"refresh_token"_s).toString(), u"r-2"_s);

    // A new client on the same store starts from the rotated token.
    f.restart();
    wait(f.auth().initialize());
    QCOMPARE(f.auth().currentSession()->refreshToken(), u"r-2"_s);
}

void AuthTest::concurrentRequestsShareOneRefresh()
{
    Fixture f;
    const qint64 newExp = nowSecs() + 3600;
    const QString fresh = tokenAnswer(newExp, u"r-2"_s).value(u"access_token"_s).toString();
    f.server.setHandler([&](const ScriptedServer::Request &request) {
        if (request.target.startsWith("/auth/v1/token"))
            return ScriptedServer::json(
                200, QJsonDocument(tokenAnswer(newExp, u"r-2"_s)).toJson(QJsonDocument::Compact));
        return ScriptedServer::json(200, "[]");
    });
    f.signIn(nowSecs() + 10, u"r-1"_s); // inside the 30 s margin

    auto first = f.client->from(u"a"_s).execute();
    auto second = f.client->from(u"b"_s).execute();
    auto third = f.client->invoke(u"c"_s);
    wait(std::move(first));
    wait(std::move(second));
    wait(std::move(third));

    QCOMPARE(f.server.countOf("/auth/v1/token"), 1);
    for (const auto &request : f.server.requests()) {
        if (!request.target.startsWith("/auth/"))
            QCOMPARE(request.headers.value("authorization"), "Bearer " + fresh.toLatin1());
    }
    QTRY_COMPARE(f.eventList(), QList<Event>{Event::TokenRefreshed});
}

void AuthTest::refreshRetriesAServerError()
{
    Fixture f;
    int calls = 0;
    f.server.setHandler([&](const auto &) {
        if (++calls == 1)
            return ScriptedServer::json(503, R"({"message":"busy"})");
        return ScriptedServer::json(
            200,
            QJsonDocument(tokenAnswer(nowSecs() + 3600, u"r-2"_s)).toJson(QJsonDocument::Compact));
    });
    f.signIn(nowSecs() + 3600, u"r-1"_s);
    const Session session = wait(f.auth().refreshSession());
    QCOMPARE(calls, 2);
    QCOMPARE(session.refreshToken(), u"r-2"_s);
}

void AuthTest::refreshTimingFollowsTheClock()
{
    Fixture f;
    const qint64 exp = nowSecs() + 3600;
    qint64 clock = (exp - 41) * 1000;
    f.auth().setClock([&clock] { return clock; });
    f.server.setHandler([&](const ScriptedServer::Request &request) {
        if (request.target.startsWith("/auth/v1/token"))
            return ScriptedServer::json(
                200,
                QJsonDocument(tokenAnswer(exp + 3600, u"r-2"_s)).toJson(QJsonDocument::Compact));
        return ScriptedServer::json(200, "[]");
    });
    f.signIn(exp, u"r-1"_s);

    // 41 s left: neither the tick nor a request refreshes.
    f.auth().startAutoRefresh();
    wait(f.client->from(u"a"_s).execute());
    QCOMPARE(f.server.countOf("/auth/v1/token"), 0);

    // 39 s left: the tick does.
    clock = (exp - 39) * 1000;
    f.auth().startAutoRefresh();
    QTRY_COMPARE(f.server.countOf("/auth/v1/token"), 1);
    QTRY_COMPARE(f.auth().currentSession()->refreshToken(), u"r-2"_s);
    f.auth().stopAutoRefresh();

    // 29 s before the new expiry a request refreshes first.
    clock = (exp + 3600 - 29) * 1000;
    wait(f.client->from(u"b"_s).execute());
    QCOMPARE(f.server.countOf("/auth/v1/token"), 2);
    QCOMPARE(f.server.requests().last().target, QByteArray("/rest/v1/b"));
}

void AuthTest::refreshFailuresKeepOrEndTheSession_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<qint64>("secondsLeft");
    QTest::addColumn<bool>("keeps");
    QTest::addColumn<QString>("error");
    QTest::newRow("not found signs out")
        << 400 << QByteArray("refresh_token_not_found") << qint64(3600) << false
        << u"AuthApiException(message: m, statusCode: 400, code: refresh_token_not_found)"_s;
    QTest::newRow("already used, still valid: kept")
        << 400 << QByteArray("refresh_token_already_used") << qint64(3600) << true
        << u"AuthApiException(message: m, statusCode: 400, code: refresh_token_already_used)"_s;
    QTest::newRow("already used and expired signs out")
        << 400 << QByteArray("refresh_token_already_used") << qint64(-10) << false
        << u"AuthApiException(message: m, statusCode: 400, code: refresh_token_already_used)"_s;
    QTest::newRow("answer without a session keeps")
        << 200 << QByteArray("x") << qint64(-10) << true
        << u"FormatException: the token answer holds no session"_s;
    QTest::newRow("server error keeps")
        << 500 << QByteArray("unexpected_failure") << qint64(-10) << true
        << uR"(AuthRetryableFetchException(message: {"code":"unexpected_failure","message":"m"}, statusCode: 500))"_s;
}

void AuthTest::refreshFailuresKeepOrEndTheSession()
{
    QFETCH(int, status);
    QFETCH(QByteArray, code);
    QFETCH(qint64, secondsLeft);
    QFETCH(bool, keeps);
    QFETCH(QString, error);
    Fixture f;
    f.server.setHandler([&](const auto &) { return authError(status, code, "m"); });
    f.signIn(nowSecs() + secondsLeft, u"r-1"_s);

    QString text;
    try {
        wait(f.auth().refreshSession());
    } catch (const Exception &e) {
        text = e.toString();
    }
    QCOMPARE(text, error);
    QCOMPARE(bool(f.auth().currentSession()), keeps);
    QCOMPARE(storedJson(f.store).isEmpty(), !keeps);
    if (keeps) {
        QTest::qWait(0);
        QVERIFY(f.eventList().isEmpty());
    } else {
        QTRY_COMPARE(f.eventList(), QList<Event>{Event::SignedOut});
        QVERIFY(!f.events->first().at(1).value<Session>().isValid());
    }
}

void AuthTest::updateUserReplacesTheUser()
{
    Fixture f;
    f.server.setHandler([](const ScriptedServer::Request &request) {
        QJsonObject user{{u"id"_s, u"u-1"_s},
                         {u"user_metadata"_s, bodyOf(request).value(u"data"_s)}};
        return ScriptedServer::json(200, QJsonDocument(user).toJson(QJsonDocument::Compact));
    });
    f.signIn(nowSecs() + 3600, u"r-1"_s);
    const QJsonObject data{{u"display_name"_s, u"Ann"_s}};
    const QJsonObject user = wait(f.auth().updateUser(data));
    const auto &request = f.server.requests().first();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.target, QByteArray("/auth/v1/user"));
    QCOMPARE(bodyOf(request), (QJsonObject{{u"data"_s, data}}));
    QCOMPARE(request.headers.value("authorization"),
             "Bearer " + f.auth().currentSession()->accessToken().toLatin1());
    QCOMPARE(user.value(u"user_metadata"_s).toObject(), data);
    QCOMPARE(f.auth().currentUser().value(u"user_metadata"_s).toObject(), data);
    QCOMPARE(storedJson(f.store).value(u"user"_s).toObject().value(u"user_metadata"_s).toObject(),
             data);
    QTRY_COMPARE(f.eventList(), QList<Event>{Event::UserUpdated});
}

void AuthTest::signOutClearsLocalStateFirst_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("204") << 204 << QString();
    QTest::newRow("401 ignored") << 401 << QString();
    QTest::newRow("403 ignored") << 403 << QString();
    QTest::newRow("404 ignored") << 404 << QString();
    QTest::newRow("500 reported")
        << 500
        << uR"(AuthRetryableFetchException(message: {"code":"x","message":"m"}, statusCode: 500))"_s;
}

void AuthTest::signOutClearsLocalStateFirst()
{
    QFETCH(int, status);
    QFETCH(QString, error);
    Fixture f;
    bool clearedBeforeServer = false;
    f.server.setHandler([&](const ScriptedServer::Request &) {
        clearedBeforeServer = !f.auth().currentSession() && storedJson(f.store).isEmpty();
        return status == 204 ? ScriptedServer::Reply{204, {}, {}, false, false}
                             : authError(status, "x", "m");
    });
    f.signIn(nowSecs() + 3600, u"r-1"_s);
    const QString token = f.auth().currentSession()->accessToken();
    QString text;
    try {
        wait(f.auth().signOut());
    } catch (const Exception &e) {
        text = e.toString();
    }
    QCOMPARE(text, error);
    QVERIFY(clearedBeforeServer);
    const auto &request = f.server.requests().first();
    QCOMPARE(request.target, QByteArray("/auth/v1/logout?scope=local"));
    QCOMPARE(request.headers.value("authorization"), "Bearer " + token.toLatin1());
    QTRY_COMPARE(f.eventList(), QList<Event>{Event::SignedOut});
}

void AuthTest::eventsArriveAfterTheCallerYields()
{
    Fixture f;
    f.signIn(nowSecs() + 3600, u"r-1"_s);
    f.server.setHandler([](const auto &) {
        return ScriptedServer::Reply{204, {}, {}, false, false};
    });
    QCoro::Task<> task = f.auth().signOut();
    // Local sign-out finished synchronously, yet no listener has run yet.
    QVERIFY(!f.auth().currentSession());
    QCOMPARE(f.events->size(), 0);
    QTRY_COMPARE(f.events->size(), 1);
    wait(std::move(task));
}

void AuthTest::userCallsNeedASession()
{
    Fixture f;
    wait(f.auth().initialize());
    QVERIFY_THROWS_EXCEPTION(AuthSessionMissingException, wait(f.auth().getUser()));
    QVERIFY_THROWS_EXCEPTION(AuthSessionMissingException, wait(f.auth().updateUser({})));
    QVERIFY_THROWS_EXCEPTION(AuthSessionMissingException, wait(f.auth().refreshSession()));
    QCOMPARE(f.server.requests().size(), 0);
}

void AuthTest::unreadableStoredSessionStartsSignedOut()
{
    Fixture f;
    wait(f.store->save("{\"access_token\":1}"));
    QTest::ignoreMessage(QtWarningMsg,
                         "[Supabase] the stored session is unreadable; starting signed out");
    wait(f.auth().initialize());
    QVERIFY(!f.auth().currentSession());
    QTRY_COMPARE(f.eventList(), QList<Event>{Event::InitialSession});
    QVERIFY(!f.events->first().at(1).value<Session>().isValid());
    // The unreadable bytes are left as they were, not overwritten.
    QCOMPARE(wait(f.store->load()).value_or(QByteArray()), QByteArray("{\"access_token\":1}"));
}

QTEST_GUILESS_MAIN(AuthTest)
#include "tst_auth.moc"
