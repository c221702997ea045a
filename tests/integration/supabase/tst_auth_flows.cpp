#include "devserver_support.h"

#include <QJsonArray>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

using namespace supabase;
using Event = Auth::Event;

namespace {

const QString asha = u"+15555550101"_s;
const QString ashaId = u"11111111-1111-4111-8111-111111111111"_s;

std::shared_ptr<SessionStore> fileStore(const QTemporaryDir &dir)
{
    return createSessionStore(
        {u"supabase-integration-test"_s, u"sb-127-auth-token"_s, dir.filePath(u"session.json"_s)});
}

} // namespace

class AuthFlowsTest final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(devserver::reset()); }
    void signInWithTheSentCode();
    void wrongCodeIsOtpExpired();
    void refreshOnExpiry();
    void invalidatedRefreshTokenSignsOut_data();
    void invalidatedRefreshTokenSignsOut();
    void sessionSurvivesARestart();
    void signOutEndsTheSessionEverywhere();
    void signOutIgnoresAnAlreadyEndedSession();
    void updateUserMetadata();
};

void AuthFlowsTest::signInWithTheSentCode()
{
    QTemporaryDir dir;
    Client client(devserver::options(fileStore(dir)));
    QSignalSpy events(&client.auth(), &Auth::authStateChanged);
    wait(client.auth().initialize());

    const Session session = devserver::signIn(client, asha);
    QCOMPARE(session.userId(), ashaId);
    QCOMPARE(session.user().value(u"phone"_s).toString(), u"15555550101"_s);
    QVERIFY(session.expiresAt() > QDateTime::currentSecsSinceEpoch() + 3000);
    QTRY_COMPARE(devserver::eventsOf(events),
                 (QList<Event>{Event::InitialSession, Event::SignedIn}));

    // The user's own row, found through a filter whose value starts with "+".
    const QJsonValue row = wait(client.from(u"users"_s)
                                    .select(u"user_id,name,phone"_s)
                                    .eq(u"phone"_s, asha)
                                    .single()
                                    .execute());
    QCOMPARE(row.toObject().value(u"name"_s).toString(), u"Asha Verma"_s);
    const QJsonValue ensured = wait(client.rpc(u"ensure_self_user"_s).execute());
    QCOMPARE(ensured.toObject().value(u"user_id"_s).toString(), ashaId);
    QCOMPARE(wait(client.auth().getUser()).value(u"id"_s).toString(), ashaId);

    // A new phone signs up.
    Client other(devserver::options());
    wait(other.auth().initialize());
    const Session fresh = devserver::signIn(other, u"+15555550177"_s);
    QVERIFY(fresh.isValid());
    QCOMPARE(fresh.user().value(u"phone"_s).toString(), u"15555550177"_s);
}

void AuthFlowsTest::wrongCodeIsOtpExpired()
{
    Client client(devserver::options());
    wait(client.auth().initialize());
    wait(client.auth().signInWithOtp(asha));
    const QString code = devserver::otp(asha);
    const QString wrong = code == u"000000"_s ? u"111111"_s : u"000000"_s;
    QCOMPARE(devserver::failureOf(client.auth().verifyOtp(asha, wrong)),
             u"AuthApiException(message: Token has expired or is invalid, statusCode: "
             "403, code: otp_expired)"_s);
    QVERIFY(!client.auth().currentSession());
    QCOMPARE(devserver::failureOf(client.auth().signInWithOtp(u"+0123"_s)),
             u"AuthApiException(message: Invalid phone number format (E.164 "
             "required), statusCode: 400, code: validation_failed)"_s);
}

void AuthFlowsTest::refreshOnExpiry()
{
    QVERIFY(devserver::settings({{u"access_token_ttl_seconds"_s, 5}}));
    QTemporaryDir dir;
    const auto store = fileStore(dir);
    Client client(devserver::options(store));
    QSignalSpy events(&client.auth(), &Auth::authStateChanged);
    wait(client.auth().initialize());
    const Session first = devserver::signIn(client, asha);
    QVERIFY(first.expiresAt() <= QDateTime::currentSecsSinceEpoch() + 5);

    // Within the 30 s margin already: the request refreshes first and goes out with the new token.
    const QString userId = first.user().value(u"id"_s).toString();
    const QJsonValue rows =
        wait(client.from(u"users"_s).select().eq(u"user_id"_s, userId).execute());
    QCOMPARE(rows.toArray().size(), 1);
    const Session second = *client.auth().currentSession();
    QVERIFY(second.refreshToken() != first.refreshToken());
    const auto stored = wait(store->load());
    QVERIFY(stored && stored->contains(second.refreshToken().toLatin1()));

    // The periodic tick refreshes on its own, since less than 40 s remain.
    QTRY_VERIFY_WITH_TIMEOUT(
        client.auth().currentSession()->refreshToken() != second.refreshToken(), 25000);
    QTRY_VERIFY(devserver::eventsOf(events).count(Event::TokenRefreshed) >= 2);
    QVERIFY(!devserver::eventsOf(events).contains(Event::SignedOut));

    // The rotated-away token is dead on the server.
    QCOMPARE(devserver::call("POST", "/auth/v1/token?grant_type=refresh_token",
                             {{u"refresh_token"_s, first.refreshToken()}})
                 .status,
             400);
}

void AuthFlowsTest::invalidatedRefreshTokenSignsOut_data()
{
    QTest::addColumn<bool>("reuse");
    QTest::addColumn<QString>("error");
    QTest::newRow("used elsewhere") << true
                                    << u"AuthApiException(message: Invalid Refresh "
                                       "Token: Already Used, statusCode: 400, code: "
                                       "refresh_token_already_used)"_s;
    QTest::newRow("revoked by a global sign-out")
        << false
        << u"AuthApiException(message: Invalid Refresh Token: Refresh Token Not "
           "Found, statusCode: 400, code: refresh_token_not_found)"_s;
}

void AuthFlowsTest::invalidatedRefreshTokenSignsOut()
{
    QFETCH(bool, reuse);
    QFETCH(QString, error);
    QVERIFY(devserver::settings({{u"access_token_ttl_seconds"_s, 5}}));
    QTemporaryDir dir;
    const auto store = fileStore(dir);
    Client client(devserver::options(store, false));
    QSignalSpy events(&client.auth(), &Auth::authStateChanged);
    wait(client.auth().initialize());
    const Session session = devserver::signIn(client, asha);

    if (reuse) {
        QCOMPARE(devserver::call("POST", "/auth/v1/token?grant_type=refresh_token",
                                 {{u"refresh_token"_s, session.refreshToken()}})
                     .status,
                 200);
    } else {
        QCOMPARE(devserver::call("POST", "/auth/v1/logout?scope=global", {},
                                 session.accessToken().toLatin1())
                     .status,
                 204);
    }
    QCOMPARE(devserver::failureOf(client.auth().refreshSession()), error);
    QVERIFY(!client.auth().currentSession());
    QTRY_COMPARE(devserver::eventsOf(events),
                 (QList<Event>{Event::InitialSession, Event::SignedIn, Event::SignedOut}));
    QVERIFY(!wait(store->load()));
    // Requests go on with the anonymous key.
    QVERIFY(wait(client.from(u"app_config"_s).select().execute()).isArray());
}

void AuthFlowsTest::sessionSurvivesARestart()
{
    QTemporaryDir dir;
    QString userId;
    {
        Client client(devserver::options(fileStore(dir)));
        wait(client.auth().initialize());
        userId = devserver::signIn(client, asha).userId();
    }
    QVERIFY(QFile::exists(dir.filePath(u"session.json"_s)));
    QCOMPARE(QFile::permissions(dir.filePath(u"session.json"_s)) &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());

    Client restarted(devserver::options(fileStore(dir)));
    QSignalSpy events(&restarted.auth(), &Auth::authStateChanged);
    auto initializing = restarted.auth().initialize();
    QCOMPARE(restarted.auth().currentUser().value(u"id"_s).toString(), userId);
    wait(std::move(initializing));
    QTRY_COMPARE(devserver::eventsOf(events), QList<Event>{Event::InitialSession});
    QCOMPARE(events.first().at(1).value<Session>().userId(), userId);
    const QJsonValue row =
        wait(restarted.from(u"users"_s).select().eq(u"user_id"_s, userId).single().execute());
    QCOMPARE(row.toObject().value(u"name"_s).toString(), u"Asha Verma"_s);
}

void AuthFlowsTest::signOutEndsTheSessionEverywhere()
{
    QTemporaryDir dir;
    Client client(devserver::options(fileStore(dir)));
    QSignalSpy events(&client.auth(), &Auth::authStateChanged);
    wait(client.auth().initialize());
    const Session session = devserver::signIn(client, asha);
    wait(client.auth().signOut());
    QVERIFY(!client.auth().currentSession());
    QVERIFY(!QFile::exists(dir.filePath(u"session.json"_s)));
    QTRY_COMPARE(devserver::eventsOf(events),
                 (QList<Event>{Event::InitialSession, Event::SignedIn, Event::SignedOut}));
    QCOMPARE(devserver::call("POST", "/auth/v1/token?grant_type=refresh_token",
                             {{u"refresh_token"_s, session.refreshToken()}})
                 .status,
             400);
    // Signed out, requests carry the anonymous key: the policies leave no user row to read.
    QCOMPARE(wait(client.from(u"users"_s).select().execute()), QJsonValue(QJsonArray()));
}

void AuthFlowsTest::signOutIgnoresAnAlreadyEndedSession()
{
    Client client(devserver::options());
    wait(client.auth().initialize());
    const Session session = devserver::signIn(client, asha);
    QCOMPARE(devserver::call("POST", "/auth/v1/logout?scope=global", {},
                             session.accessToken().toLatin1())
                 .status,
             204);
    wait(client.auth().signOut()); // the server answers 403 session_not_found
    QVERIFY(!client.auth().currentSession());
}

void AuthFlowsTest::updateUserMetadata()
{
    QTemporaryDir dir;
    const auto store = fileStore(dir);
    Client client(devserver::options(store));
    QSignalSpy events(&client.auth(), &Auth::authStateChanged);
    wait(client.auth().initialize());
    devserver::signIn(client, asha);
    const QJsonObject user =
        wait(client.auth().updateUser({{u"display_name"_s, u"Asha V."_s}, {u"city"_s, u"Pune"_s}}));
    const QJsonObject metadata = user.value(u"user_metadata"_s).toObject();
    QCOMPARE(metadata.value(u"display_name"_s).toString(), u"Asha V."_s);
    QCOMPARE(client.auth().currentUser().value(u"user_metadata"_s).toObject(), metadata);
    QTRY_VERIFY(devserver::eventsOf(events).contains(Event::UserUpdated));

    // null removes a key.
    wait(client.auth().updateUser({{u"city"_s, QJsonValue::Null}}));
    const QJsonObject fetched = wait(client.auth().getUser());
    QVERIFY(!fetched.value(u"user_metadata"_s).toObject().contains(u"city"_s));
    QVERIFY(wait(store->load())->contains("Asha V."));
}

QTEST_GUILESS_MAIN(AuthFlowsTest)
#include "tst_auth_flows.moc"
