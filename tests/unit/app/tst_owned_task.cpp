// The lifetime guard of controller coroutines: an owner destroyed mid-await cancels its requests,
// and its coroutines end at their next resumption without running another line.
#include "await_blocking.h"
#include "scripted_server.h"
#include "utils/owned_task.h"

#include <supabase/exceptions.h>
#include <supabase/http_client.h>

#include <QCoroTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

/// What the owner's coroutines did, kept outside the owner so it can be read after it is gone.
struct Trace
{
    QStringList lines;
    int framesAlive = 0;
    bool requestCancelled = false;
};

/// A local whose destructor shows that the coroutine frame was released.
struct FrameMarker
{
    explicit FrameMarker(Trace &trace)
        : m_trace(trace)
    {
        ++m_trace.framesAlive;
    }
    ~FrameMarker() { --m_trace.framesAlive; }
    FrameMarker(const FrameMarker &) = delete;
    FrameMarker &operator=(const FrameMarker &) = delete;

private:
    Trace &m_trace;
};

/// A request outside any owner: records whether it ended cancelled.
QCoro::Task<int> observedRequest(supabase::HttpClient &http, supabase::HttpRequest request,
                                 std::shared_ptr<Trace> trace)
{
    try {
        const supabase::HttpResponse response = co_await http.send(std::move(request));
        co_return response.status;
    } catch (const supabase::CancelledException &) {
        trace->requestCancelled = true;
        throw;
    }
}

class Owner final : public QObject
{
    Q_OBJECT
public:
    explicit Owner(std::shared_ptr<Trace> trace)
        : m_trace(std::move(trace))
    {}

    OwnedTask<int> fetch(supabase::HttpClient &http, QByteArray url)
    {
        const FrameMarker marker(*m_trace);
        supabase::HttpRequest request;
        request.url = QUrl::fromEncoded(url);
        request.cancel = Lifetime::cancelToken(this);
        try {
            const int status = co_await observedRequest(http, request, m_trace);
            m_lastStatus = status;
            m_trace->lines << QStringLiteral("after request");
            co_return status;
        } catch (const std::exception &) {
            m_trace->lines << QStringLiteral("request catch");
        }
        co_return -1;
    }

    OwnedTask<> sleep(std::chrono::milliseconds duration)
    {
        const FrameMarker marker(*m_trace);
        co_await QCoro::sleepFor(duration);
        m_trace->lines << QStringLiteral("after sleep");
    }

    OwnedTask<> nested(std::chrono::milliseconds duration)
    {
        const FrameMarker marker(*m_trace);
        co_await sleep(duration);
        m_trace->lines << QStringLiteral("after nested");
    }

    OwnedTask<QString> fails()
    {
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("refused");
    }

    OwnedTask<QString> recovers()
    {
        try {
            co_return co_await fails();
        } catch (const std::exception &error) {
            co_return QString::fromUtf8(error.what());
        }
    }

    [[nodiscard]] int lastStatus() const { return m_lastStatus; }

private:
    std::shared_ptr<Trace> m_trace;
    int m_lastStatus = 0;
};

} // namespace

class TestOwnedTask final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownerDestroyedMidRequestCancelsItAndEnds()
    {
        ScriptedServer server;
        server.setHandler([](const ScriptedServer::Request &) {
            ScriptedServer::Reply reply;
            reply.hang = true;
            return reply;
        });
        supabase::HttpClient http;
        auto trace = std::make_shared<Trace>();
        auto *owner = new Owner(trace);
        owner->fetch(http, server.baseUrl() + "/slow").detach();
        QTRY_COMPARE(server.requests().size(), 1);
        QCOMPARE(trace->framesAlive, 1);

        delete owner;
        QTRY_VERIFY(trace->requestCancelled);
        // Neither the line after the await nor the catch block ran on the dead owner, and the
        // frame was released.
        QTRY_COMPARE(trace->framesAlive, 0);
        QCOMPARE(trace->lines, QStringList());
    }

    void ownerDestroyedMidAwaitEnds_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::newRow("awaiting a timer") << false;
        QTest::newRow("awaiting another owned task") << true;
    }

    void ownerDestroyedMidAwaitEnds()
    {
        QFETCH(bool, nested);
        auto trace = std::make_shared<Trace>();
        auto *owner = new Owner(trace);
        if (nested)
            owner->nested(20ms).detach();
        else
            owner->sleep(20ms).detach();
        QCOMPARE(trace->framesAlive, nested ? 2 : 1);
        delete owner;
        QTRY_COMPARE(trace->framesAlive, 0);
        QTest::qWait(50);
        QCOMPARE(trace->lines, QStringList());
    }

    void liveOwnerRunsToTheEnd()
    {
        ScriptedServer server;
        server.setHandler(
            [](const ScriptedServer::Request &) { return ScriptedServer::json(200, "{}"); });
        supabase::HttpClient http;
        auto trace = std::make_shared<Trace>();
        Owner owner(trace);
        QCOMPARE(testing::awaitBlocking(owner.fetch(http, server.baseUrl() + "/ok")), 200);
        QCOMPARE(owner.lastStatus(), 200);
        QVERIFY(!trace->requestCancelled);

        testing::awaitBlocking(owner.nested(1ms));
        QCOMPARE(trace->lines,
                 (QStringList{QStringLiteral("after request"), QStringLiteral("after sleep"),
                              QStringLiteral("after nested")}));
        QCOMPARE(trace->framesAlive, 0);
    }

    void errorsReachTheOwnersOwnHandlers()
    {
        auto trace = std::make_shared<Trace>();
        Owner owner(trace);
        QCOMPARE(testing::awaitBlocking(owner.recovers()), QStringLiteral("refused"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, testing::awaitBlocking(owner.fails()));
    }

    void awaiterOutsideTheOwnerLearnsItEnded()
    {
        auto trace = std::make_shared<Trace>();
        QPointer<Owner> owner = new Owner(trace);
        QTimer::singleShot(5ms, [&owner] { delete owner.data(); });
        QVERIFY_THROWS_EXCEPTION(OwnerGone, testing::awaitBlocking(owner->sleep(200ms)));
        QVERIFY(owner.isNull());
        QCOMPARE(trace->lines, QStringList());
    }

    void cancelTokenIsOnePerOwner()
    {
        Owner first(std::make_shared<Trace>());
        Owner second(std::make_shared<Trace>());
        const supabase::CancelToken a = Lifetime::cancelToken(&first);
        const supabase::CancelToken b = Lifetime::cancelToken(&first);
        const supabase::CancelToken other = Lifetime::cancelToken(&second);
        QCOMPARE(a.state(), b.state());
        QVERIFY(a.state() != other.state());
        QVERIFY(!a.isCancelled());
        supabase::CancelToken gone;
        {
            Owner third(std::make_shared<Trace>());
            gone = Lifetime::cancelToken(&third);
            QVERIFY(!gone.isCancelled());
        }
        QVERIFY(gone.isCancelled());
        QVERIFY(!other.isCancelled());
    }
};

QTEST_GUILESS_MAIN(TestOwnedTask)

#include "tst_owned_task.moc"
