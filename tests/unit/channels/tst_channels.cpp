#include "await_blocking.h"

#include <channels/method_channel.h>
#include <channels/standard_codec.h>

#include <QCoroTask>
#include <QDateTime>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

using namespace channels;

namespace {

const QString kChannel = QStringLiteral("com.lumivast/test");

QVariant richValue()
{
    return QVariantMap{
        {QStringLiteral("null"), QVariant()},
        {QStringLiteral("flag"), true},
        {QStringLiteral("small"), 42},
        {QStringLiteral("big"), qint64(1) << 40},
        {QStringLiteral("ratio"), 0.25},
        {QStringLiteral("path"), QStringLiteral("C:/Fotos/Été ✓/ñ.jpg")},
        {QStringLiteral("bytes"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantList{3.5}}},
    };
}

template<typename Exception>
Exception expectThrow(QCoro::Task<QVariant> task)
{
    try {
        testing::awaitBlocking(std::move(task));
    } catch (const Exception &e) {
        return e;
    }
    throw std::runtime_error("expected exception was not thrown");
}

} // namespace

class TestChannels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codecRoundTripsEveryStandardType()
    {
        const QVariant value = richValue();
        QCOMPARE(StandardCodec::copy(value), value);
        QCOMPARE(StandardCodec::copy(QVariant()), QVariant());
        QCOMPARE(StandardCodec::copy(QString()).typeId(), QMetaType::QString);
    }

    void codecRejectsUnsupportedAndBrokenInput()
    {
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardCodec::encode(QDateTime::currentDateTime()));
        QByteArray bytes = StandardCodec::encode(richValue());
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardCodec::decode(bytes.left(bytes.size() - 2)));
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardCodec::decode(bytes + "x"));
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardCodec::decode(QByteArray(1, char(99))));
    }

    void successReplyCarriesAnIndependentCopy()
    {
        Messenger messenger;
        QVariant seenByHandler;
        messenger.setHandler(kChannel, [&](const MethodCall &call, MethodResult result) {
            QCOMPARE(call.method, QStringLiteral("echo"));
            seenByHandler = call.arguments;
            result.success(call.arguments);
        });
        QVariantMap arguments = richValue().toMap();
        const QVariant reply = testing::awaitBlocking(
            MethodChannel(kChannel, &messenger).invokeMethod(u"echo"_qs, arguments));
        QCOMPARE(reply, QVariant(arguments));
        QCOMPARE(seenByHandler, QVariant(arguments));
        // The handler's copy shares no storage with the caller's.
        const QByteArray callerBytes = arguments.value(QStringLiteral("bytes")).toByteArray();
        const QByteArray handlerBytes =
            seenByHandler.toMap().value(QStringLiteral("bytes")).toByteArray();
        QVERIFY(callerBytes.constData() != handlerBytes.constData());
    }

    void missingHandlerOrNotImplementedIsMissingPlugin()
    {
        Messenger messenger;
        auto e = expectThrow<MissingPluginException>(
            MethodChannel(kChannel, &messenger).invokeMethod(u"compressToTarget"_qs));
        QCOMPARE(e.toString(), QStringLiteral("MissingPluginException(No implementation found for "
                                              "method compressToTarget on channel %1)")
                                   .arg(kChannel));

        messenger.setHandler(kChannel,
                             [](const MethodCall &, MethodResult r) { r.notImplemented(); });
        expectThrow<MissingPluginException>(
            MethodChannel(kChannel, &messenger).invokeMethod(u"x"_qs));

        expectThrow<MissingPluginException>(MethodChannel(kChannel, nullptr).invokeMethod(u"x"_qs));
    }

    void errorReplyBecomesPlatformException()
    {
        Messenger messenger;
        messenger.setHandler(kChannel, [](const MethodCall &, MethodResult r) {
            r.error(u"decode_failed"_qs, u"Could not decode image"_qs,
                    QVariantMap{{u"path"_qs, u"a.jpg"_qs}});
        });
        auto e = expectThrow<PlatformException>(
            MethodChannel(kChannel, &messenger).invokeMethod(u"x"_qs));
        QCOMPARE(e.code(), u"decode_failed"_qs);
        QCOMPARE(e.message(), u"Could not decode image"_qs);
        QCOMPARE(e.details(), QVariant(QVariantMap{{u"path"_qs, u"a.jpg"_qs}}));
        QCOMPARE(
            e.toString(),
            u"PlatformException(decode_failed, Could not decode image, {\"path\":\"a.jpg\"}, null)"_qs);
    }

    void droppedOrThrowingHandlerAnswersWithAnError()
    {
        Messenger messenger;
        messenger.setHandler(kChannel, [](const MethodCall &, MethodResult) {});
        auto dropped = expectThrow<PlatformException>(
            MethodChannel(kChannel, &messenger).invokeMethod(u"x"_qs));
        QCOMPARE(dropped.code(), u"channel-error"_qs);

        messenger.setHandler(
            kChannel, [](const MethodCall &, MethodResult) { throw std::runtime_error("boom"); });
        auto thrown = expectThrow<PlatformException>(
            MethodChannel(kChannel, &messenger).invokeMethod(u"x"_qs));
        QCOMPARE(thrown.message(), u"boom"_qs);
    }

    void onlyTheFirstReplyCounts()
    {
        Messenger messenger;
        messenger.setHandler(kChannel, [](const MethodCall &, MethodResult r) {
            r.success(1);
            r.success(2);
            r.error(u"late"_qs, u"late"_qs);
        });
        int replies = 0;
        QVariant value;
        messenger.send(kChannel, {u"x"_qs, {}}, [&](const Reply &reply) {
            ++replies;
            value = reply.value;
        });
        QTRY_COMPARE(replies, 1);
        QCoreApplication::processEvents();
        QCOMPARE(replies, 1);
        QCOMPARE(value, QVariant(1));
    }

    void handlerMayFinishOnAWorkerAndTheReplyArrivesOnTheCallersThread()
    {
        Messenger messenger;
        QThread *workerThread = nullptr;
        messenger.setHandler(kChannel, [&](const MethodCall &call, MethodResult r) {
            (void)QtConcurrent::run([&workerThread, r, n = call.arguments.toInt()] {
                workerThread = QThread::currentThread();
                r.success(n * 2);
            });
        });
        QThread *continuationThread = nullptr;
        auto call = [&]() -> QCoro::Task<QVariant> {
            const QVariant v =
                co_await MethodChannel(kChannel, &messenger).invokeMethod(u"x"_qs, 21);
            continuationThread = QThread::currentThread();
            co_return v;
        };
        QCOMPARE(testing::awaitBlocking(call()), QVariant(42));
        QVERIFY(workerThread && workerThread != QThread::currentThread());
        QCOMPARE(continuationThread, QThread::currentThread());
    }

    void unsupportedArgumentsFailAtTheCaller()
    {
        Messenger messenger;
        bool handled = false;
        messenger.setHandler(kChannel, [&](const MethodCall &, MethodResult r) {
            handled = true;
            r.success();
        });
        expectThrow<CodecError>(MethodChannel(kChannel, &messenger)
                                    .invokeMethod(u"x"_qs, QDateTime::currentDateTime()));
        QCoreApplication::processEvents();
        QVERIFY(!handled);
    }
};

QTEST_GUILESS_MAIN(TestChannels)
#include "tst_channels.moc"
