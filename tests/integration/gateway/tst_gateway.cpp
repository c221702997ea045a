// The gateway against the local service: results as callers see them, failures passed through
// unchanged, and the exact diagnostic lines.
#include "devserver_support.h"

#include "services/supabase_service.h"
#include "utils/app_exception.h"

#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// Gateway lines in the order they were logged. It is global because a Qt message handler is a
// plain function and can't carry an object.
QStringList g_lines;

// Keeps the messages of the gateway's category for the checks instead of printing them. A change
// of the category name would leave g_lines empty and make the logged() checks fail.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QByteArray(context.category) == "lumivast.gateway")
        g_lines.append(message);
    else if (type >= QtWarningMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

// Compares beginnings only, because a line goes on after the opening bracket with text that the
// tests leave open. The expected prefixes stop there, as in "ONE ✓ 1 rows (".
bool logged(const QString &prefix)
{
    for (const auto &line : g_lines) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

const QString kAsha = QStringLiteral("+15555550101");
const QString kAshaId = QStringLiteral("11111111-1111-4111-8111-111111111111");

// Runs the task to its end and turns the exception into its text, so a failure can be compared
// like any other value. A task that succeeds gives "<no exception>", which makes a missing failure
// show up in the comparison. Other exception types are not caught.
template<typename T>
QString errorTextOf(QCoro::Task<T> task)
{
    try {
        wait(std::move(task));
    } catch (const supabase::Exception &e) {
        return e.toString();
    } catch (const AppException &e) {
        return e.toString();
    }
    return QStringLiteral("<no exception>");
}

} // namespace

// The cases share one gateway and one session, opened for Asha in initTestCase(), and each checks
// both what the caller gets and what was logged. The service is reset only once, while the
// captured lines are cleared before every case. Planted faults have a count of 1, so each is used
// up by the call that follows it.
class TestGateway : public QObject
{
    Q_OBJECT

    SupabaseService &gateway = SupabaseService::instance();

private Q_SLOTS:
    void initTestCase()
    {
        // Installed before the gateway is used, so its lines are caught from the first call on.
        qInstallMessageHandler(capture);
        QVERIFY(devserver::reset());
        wait(gateway.initialize(
            devserver::options(std::make_shared<supabase::MemorySessionStore>())));
        // With a fresh in-memory session store nobody is signed in after initialize(), so the id
        // seen below can only come from the sign-in.
        QVERIFY(!gateway.userId());
        QVERIFY(!gateway.isLoggedIn());
        devserver::signIn(gateway.client(), kAsha);
        QCOMPARE(gateway.userId().value_or(QString()), kAshaId);
    }

    void init() { g_lines.clear(); }

    void executeReturnsRowsAndLogsTheCount()
    {
        const auto rows = wait(
            gateway.execute(gateway.from(u"users"_s).eq(u"user_id"_s, kAshaId), u"TEST_USERS"_s));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"user_id"_s).toString(), kAshaId);
        // Without a column list the query selects and logs `*`. The case with "user_id,name" shows
        // the other form.
        QVERIFY(logged(u"QUERY users.select(*)"_s));
        QVERIFY(logged(u"TEST_USERS ✓ 1 rows ("_s));
    }

    void executeNormalisesProcedureAnswers()
    {
        // A procedure call goes through the same execute() as a table query, and its answer must
        // reach the caller as a list with one row, counted as such in the log.
        const auto one =
            wait(gateway.execute(gateway.client().rpc(u"ensure_self_user"_s), u"ONE"_s));
        QCOMPARE(one.size(), 1);
        QVERIFY(logged(u"ONE ✓ 1 rows ("_s));
    }

    void executeSingleWithoutARowFailsWithTheLabel()
    {
        // No user has this id, so the request for a single row fails with PostgREST's code
        // PGRST116. The label passed by the caller must appear in the log line, as it tells which
        // query failed.
        const QString error = errorTextOf(gateway.executeSingle(
            gateway.from(u"users"_s).eq(u"user_id"_s, u"00000000-0000-4000-8000-000000000000"_s),
            u"NO_ROW"_s));
        QVERIFY2(error.contains(u"PGRST116"_s), qPrintable(error));
        QVERIFY(logged(u"NO_ROW ✗ PostgrestException("_s));

        const QJsonObject row = wait(gateway.executeSingle(
            gateway.from(u"users"_s, u"user_id,name"_s).eq(u"user_id"_s, kAshaId), u"ME"_s));
        QCOMPARE(row.value(u"name"_s).toString(), u"Asha Verma"_s);
        QVERIFY(logged(u"QUERY users.select(user_id,name)"_s));
        QVERIFY(logged(u"ME ✓ ("_s));
    }

    void rpcLogsParameterNamesInTheCallersOrder()
    {
        // The names are deliberately not in alphabetical order. A QJsonObject sorts its keys and
        // would log `a` first, so the order survives only if the parameters are kept in an ordered
        // type. The function doesn't exist, but the call is logged before it fails.
        const QString error = errorTextOf(gateway.rpc(
            u"no_such_function"_s, {{u"p_user_id"_s, kAshaId}, {u"p_limit"_s, 5}, {u"a"_s, 1}}));
        QVERIFY(error.startsWith(u"PostgrestException("_s));
        QVERIFY(logged(u"RPC no_such_function([p_user_id, p_limit, a])"_s));
        QVERIFY(logged(u"RPC no_such_function ✗ PostgrestException("_s));

        // A call without parameters still logs an empty list, so call lines have the same form
        // with or without them.
        wait(gateway.rpc(u"ensure_self_user"_s));
        QVERIFY(logged(u"RPC ensure_self_user([])"_s));
        QVERIFY(logged(u"RPC ensure_self_user ✓ ("_s));
    }

    void invokeFunctionAnswersAndFailures()
    {
        wait(gateway.invokeFunction(u"user-init-currency"_s));
        QVERIFY(logged(u"FUNC user-init-currency([])"_s));
        QVERIFY(logged(u"FUNC user-init-currency ✓ ("_s));

        // A 2xx other than 200 is a failure with the function's message, or the generic one.
        QVERIFY(devserver::fault({{u"method"_s, u"POST"_s},
                                  {u"path_prefix"_s, u"/functions/v1/user-init-currency"_s},
                                  {u"status"_s, 201},
                                  {u"body"_s, QJsonObject{{u"message"_s, u"Group is full"_s}}},
                                  {u"count"_s, 1}}));
        // Only 200 counts as success here. A 201 becomes an exception that carries the message
        // from the body.
        QCOMPARE(errorTextOf(gateway.invokeFunction(u"user-init-currency"_s)),
                 u"Exception: Group is full"_s);
        QVERIFY(logged(u"FUNC user-init-currency ✗ status=201 Group is full ("_s));

        QVERIFY(devserver::fault({{u"method"_s, u"POST"_s},
                                  {u"path_prefix"_s, u"/functions/v1/user-init-currency"_s},
                                  {u"status"_s, 202},
                                  {u"body"_s, QJsonObject{}},
                                  {u"count"_s, 1}}));
        // The body is empty, so the text is built from the status: 202 gives "Function call failed
        // (202)".
        QCOMPARE(errorTextOf(gateway.invokeFunction(u"user-init-currency"_s)),
                 u"Exception: Function call failed (202)"_s);

        // Outside 2xx the client's FunctionException passes through unchanged.
        QVERIFY(devserver::fault({{u"method"_s, u"POST"_s},
                                  {u"path_prefix"_s, u"/functions/v1/user-init-currency"_s},
                                  {u"status"_s, 500},
                                  {u"body"_s, QJsonObject{}},
                                  {u"count"_s, 1}}));
        // Drops the lines of the earlier calls to the same function, so the two checks below can
        // only match this one.
        g_lines.clear();
        const QString error = errorTextOf(
            gateway.invokeFunction(u"user-init-currency"_s, OrderedParams{{u"x"_s, 1}}));
        QVERIFY2(error.startsWith(u"FunctionException(status: 500"_s), qPrintable(error));
        QVERIFY(logged(u"FUNC user-init-currency([x])"_s));
        QVERIFY(logged(u"FUNC user-init-currency ✗ FunctionException(status: 500"_s));

        QVERIFY(errorTextOf(gateway.invokeFunction(u"no-such-function"_s)).contains(u"404"_s));
    }

    // The change is sent as plain keys and must come back under user_metadata. The log line names
    // the key but not its value.
    void updateUserMetadataMergesUnderData()
    {
        const QJsonObject user =
            wait(gateway.updateUserMetadata({{u"upload_quality"_s, u"medium"_s}}));
        QCOMPARE(user.value(u"user_metadata"_s).toObject().value(u"upload_quality"_s).toString(),
                 u"medium"_s);
        QVERIFY(logged(u"AUTH updateUserMetadata keys=[upload_quality]"_s));
    }

    void cleanupTestCase()
    {
        // Signing out must clear both the id and the logged-in state, which brings the gateway
        // back to where initTestCase() found it.
        wait(gateway.signOut());
        QVERIFY(!gateway.userId());
        QVERIFY(!gateway.isLoggedIn());
        // Nothing secret reaches the log.
        for (const auto &line : g_lines)
            QVERIFY2(!line.contains(u"eyJ"_s), qPrintable(line));
    }
};

QTEST_MAIN(TestGateway)
#include "tst_gateway.moc"
