#include "config/app_settings.h"
#include "services/app_link_source.h"
#include "services/deep_link_service.h"
#include "services/storage_service.h"

#include <channels/messenger.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "await_blocking.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kHour = 3'600'000;
constexpr qint64 kStart = 1'765'000'000'000; // a fixed "now" for the controlled clock

QStringList &capturedLines()
{
    static QStringList lines;
    return lines;
}

void captureDeepLinkLines(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QByteArray(context.category) == "lumivast.deeplink")
        capturedLines().append(message);
}

// How the boot-id channel answers; Missing means nothing serves it, as on the desktop.
enum class BootId
{
    Missing,
    NotImplemented,
    Error,
    Null,
    Seven,
};

} // namespace

class TestDeepLinkService : public QObject
{
    Q_OBJECT

    // One app start: its own link source (starting arguments, later arguments through
    // `laterStart`), the controlled clock and, when asked, a boot-id channel.
    struct Start
    {
        explicit Start(QList<QByteArray> arguments, qint64 *clock, BootId bootId = BootId::Missing)
            : source(std::move(arguments),
                     [this](AppLinkSource::ArgumentsReceiver receiver) {
                         laterStart = std::move(receiver);
                     })
            , service(&source, bootId == BootId::Missing ? nullptr : &messenger,
                      [clock] { return *clock; })
        {
            messenger.setHandler(u"com.lumivast/boot_id"_s,
                                 [bootId](const channels::MethodCall &, channels::MethodResult r) {
                                     switch (bootId) {
                                     case BootId::Missing:
                                     case BootId::NotImplemented:
                                         r.notImplemented();
                                         break;
                                     case BootId::Error:
                                         r.error(u"io"_s, u"no boot id"_s);
                                         break;
                                     case BootId::Null:
                                         r.success();
                                         break;
                                     case BootId::Seven:
                                         r.success(qint64(7));
                                         break;
                                     }
                                 });
        }
        void init() { testing::awaitBlocking(service.init()); }

        channels::Messenger messenger;
        AppLinkSource::ArgumentsReceiver laterStart;
        AppLinkSource source;
        DeepLinkService service;
    };

    QTemporaryDir m_dir;
    qint64 m_now = kStart;
    QtMessageHandler m_previousHandler = nullptr;

    static QString webDomain() { return AppSettings::instance().webDomain(); }

    static void storeFlushed() { QTRY_VERIFY(StorageService::flush()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!webDomain().isEmpty());
        m_previousHandler = qInstallMessageHandler(captureDeepLinkLines);
    }

    void cleanupTestCase() { qInstallMessageHandler(m_previousHandler); }

    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(QDir(m_dir.path()).filePath(StorageService::kFileName));
        StorageService::init(m_dir.path());
        m_now = kStart;
        capturedLines().clear();
    }

    void pendingInviteIsRestoredOnlyWithinADay_data()
    {
        QTest::addColumn<QString>("storedCode");
        QTest::addColumn<std::optional<qint64>>("storedAgeMs");
        QTest::addColumn<bool>("restored");
        QTest::newRow("23 hours old") << u"12345678"_s << std::optional(23 * kHour) << true;
        QTest::newRow("exactly 24 hours") << u"12345678"_s << std::optional(24 * kHour) << true;
        QTest::newRow("24 hours and 1 ms")
            << u"12345678"_s << std::optional(24 * kHour + 1) << false;
        QTest::newRow("25 hours old") << u"12345678"_s << std::optional(25 * kHour) << false;
        QTest::newRow("no time stored") << u"12345678"_s << std::optional<qint64>() << false;
        QTest::newRow("empty code") << QString() << std::optional(kHour) << false;
    }
    void pendingInviteIsRestoredOnlyWithinADay()
    {
        QFETCH(QString, storedCode);
        QFETCH(std::optional<qint64>, storedAgeMs);
        QFETCH(bool, restored);
        (void)StorageService::setString(StorageService::kPendingInviteCode, storedCode);
        if (storedAgeMs)
            (void)StorageService::setInt(StorageService::kPendingInviteTs, m_now - *storedAgeMs);

        Start start({}, &m_now);
        start.init();
        QCOMPARE(start.service.pendingInviteCode(),
                 restored ? std::optional(storedCode) : std::nullopt);
        if (!storedCode.isEmpty()) {
            // A stale code is dropped from the store too; a fresh one stays for the next start.
            QCOMPARE(StorageService::contains(StorageService::kPendingInviteCode), restored);
            QCOMPARE(StorageService::contains(StorageService::kPendingInviteTs), restored);
        }
    }

    void startingLinkIsHandledOnlyOnAColdStart_data()
    {
        QTest::addColumn<int>("bootId");
        QTest::addColumn<std::optional<qint64>>("lastSeenBootId");
        QTest::addColumn<bool>("handled");
        using O = std::optional<qint64>;
        QTest::newRow("no channel") << int(BootId::Missing) << O(7) << true;
        QTest::newRow("not implemented") << int(BootId::NotImplemented) << O(7) << true;
        QTest::newRow("platform error") << int(BootId::Error) << O(7) << true;
        QTest::newRow("null answer") << int(BootId::Null) << O(7) << true;
        QTest::newRow("first boot id seen") << int(BootId::Seven) << O() << true;
        QTest::newRow("another boot id") << int(BootId::Seven) << O(6) << true;
        QTest::newRow("same boot id: restart in one process")
            << int(BootId::Seven) << O(7) << false;
    }
    void startingLinkIsHandledOnlyOnAColdStart()
    {
        QFETCH(int, bootId);
        QFETCH(std::optional<qint64>, lastSeenBootId);
        QFETCH(bool, handled);
        if (lastSeenBootId)
            (void)StorageService::setInt(StorageService::kDlLastSeenBootId, *lastSeenBootId);

        Start start({"--verbose", "lumivast://join?invite=87654321"}, &m_now, BootId(bootId));
        start.init();
        QCOMPARE(start.service.pendingInviteCode(),
                 handled ? std::optional(u"87654321"_s) : std::nullopt);
        if (BootId(bootId) == BootId::Seven)
            QCOMPARE(StorageService::getInt(StorageService::kDlLastSeenBootId),
                     std::optional<qint64>(7));
#ifndef QT_NO_DEBUG_OUTPUT
        QCOMPARE(
            capturedLines().contains(u"[DeepLink] hot-restart detected, skipping initial link"_s),
            !handled);
#endif
    }

    void codeWithNobodyListeningIsPendingPersistedAndTakenOnce()
    {
        Start start({"lumivast://join?invite=11223344"}, &m_now);
        start.init();
        storeFlushed();
        QCOMPARE(StorageService::getString(StorageService::kPendingInviteCode),
                 std::optional(u"11223344"_s));
        QCOMPARE(StorageService::getInt(StorageService::kPendingInviteTs), std::optional(kStart));

        QCOMPARE(start.service.consumeInviteCode(), std::optional(u"11223344"_s));
        QCOMPARE(start.service.consumeInviteCode(), std::nullopt);
        storeFlushed();
        QVERIFY(!StorageService::contains(StorageService::kPendingInviteCode));
        QVERIFY(!StorageService::contains(StorageService::kPendingInviteTs));

        // A later start within the day (say after signing in) still finds a code left pending.
        Start again({"lumivast://join?invite=55667788"}, &m_now);
        again.init();
        storeFlushed();
        m_now += 2 * kHour;
        Start afterSignIn({}, &m_now);
        afterSignIn.init();
        QCOMPARE(afterSignIn.service.consumeInviteCode(), std::optional(u"55667788"_s));
    }

    void liveListenerGetsLaterLinksOnTheStream()
    {
        Start start({}, &m_now);
        start.init();
        QVERIFY(start.laterStart);
        QSignalSpy stream(&start.service, &DeepLinkService::inviteStream);
        start.laterStart({"lumivast://join?invite=24682468"});
        QTRY_COMPARE(stream.count(), 1);
        QCOMPARE(stream.at(0).at(0).toString(), u"24682468"_s);
        QCOMPARE(start.service.pendingInviteCode(), std::optional(u"24682468"_s));
        // A newer link replaces the pending code.
        m_now += 5000;
        start.laterStart({("https://" + webDomain() + "/join?invite=13571357").toUtf8()});
        QTRY_COMPARE(stream.count(), 2);
        QCOMPARE(start.service.pendingInviteCode(), std::optional(u"13571357"_s));
    }

    void sameLinkWithinOneSecondIsHandledOnce_data()
    {
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<bool>("secondLinkIsOther");
        QTest::addColumn<int>("handled");
        QTest::newRow("same link after 0 ms") << qint64(0) << false << 1;
        QTest::newRow("same link after 999 ms") << qint64(999) << false << 1;
        QTest::newRow("same link after 1 s") << qint64(1000) << false << 2;
        QTest::newRow("same link after 2 s") << qint64(2000) << false << 2;
        QTest::newRow("other link after 10 ms") << qint64(10) << true << 2;
    }
    void sameLinkWithinOneSecondIsHandledOnce()
    {
        QFETCH(qint64, gapMs);
        QFETCH(bool, secondLinkIsOther);
        QFETCH(int, handled);
        // The starting link, then the same arrival again on the stream.
        Start start({"lumivast://join?invite=99990000"}, &m_now);
        start.init();
        QCOMPARE(start.service.consumeInviteCode(), std::optional(u"99990000"_s));
        QSignalSpy stream(&start.service, &DeepLinkService::inviteStream);
        m_now += gapMs;
        start.laterStart({secondLinkIsOther ? "lumivast://join?invite=99990001"
                                            : "lumivast://join?invite=99990000"});
        QTest::qWait(50); // deliveries are queued, as a stream's are
        QCOMPARE(stream.count(), handled - 1);
        QCOMPARE(start.service.pendingInviteCode().has_value(), handled == 2);
    }

    void linksWithoutAnInviteChangeNothing_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("web domain, other path") << u"https://%1/photos?invite=12345678"_s;
        QTest::newRow("web domain, /join without invite") << u"https://%1/join?code=12345678"_s;
        QTest::newRow("other host, /join") << u"https://example.com/join?invite=12345678"_s;
        QTest::newRow("own scheme without invite") << u"lumivast://home"_s;
    }
    void linksWithoutAnInviteChangeNothing()
    {
        QFETCH(QString, link);
        (void)StorageService::setString(StorageService::kPendingInviteCode, u"keep0001"_s);
        (void)StorageService::setInt(StorageService::kPendingInviteTs, m_now - kHour);
        Start start({link.arg(webDomain()).toUtf8()}, &m_now);
        start.init();
        storeFlushed();
        QCOMPARE(start.service.pendingInviteCode(), std::optional(u"keep0001"_s));
        QCOMPARE(StorageService::getString(StorageService::kPendingInviteCode),
                 std::optional(u"keep0001"_s));
    }

    void hostileLinksAreRefusedWithALogLine_data()
    {
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<QString>("reason"); // empty: not taken for a link at all
        QTest::newRow("very long") << "lumivast://join?invite=" + QByteArray(100'000, '7')
                                   << u"link too long (100023 characters)"_s;
        QTest::newRow("bad percent-encoding")
            << QByteArray("lumivast://join?invite=%zz12") << u"malformed link"_s;
        QTest::newRow("file scheme") << QByteArray("file:///etc/passwd?invite=12345678")
                                     << u"unsupported link scheme: file"_s;
        QTest::newRow("ftp scheme") << QByteArray("ftp://lumivast.app/join?invite=12345678")
                                    << u"unsupported link scheme: ftp"_s;
        QTest::newRow("script in the host")
            << QByteArray("javascript://x%0Aalert(1)?invite=1") << u"malformed link"_s;
        QTest::newRow("not UTF-8")
            << QByteArray("lumivast://join?invite=\xff\xfe") << u"link is not valid UTF-8"_s;
        QTest::newRow("an option") << QByteArray("--invite=12345678") << QString();
        QTest::newRow("a Windows path") << QByteArray("C:\\Photos\\join?invite=1") << QString();
    }
    void hostileLinksAreRefusedWithALogLine()
    {
        QFETCH(QByteArray, argument);
        QFETCH(QString, reason);
        const AppLinkSource::Parsed parsed = AppLinkSource::parseArgument(argument);
        if (reason.isEmpty())
            QVERIFY(std::holds_alternative<std::monostate>(parsed));
        else
            QCOMPARE(std::get<QString>(parsed), reason);

        // As the starting link and as a later one: ignored, logged, nothing pending.
        Start start({argument}, &m_now);
        start.init();
        start.laterStart({argument});
        QTest::qWait(50);
        QCOMPARE(start.service.pendingInviteCode(), std::nullopt);
        QVERIFY(!StorageService::contains(StorageService::kPendingInviteCode));
#ifndef QT_NO_DEBUG_OUTPUT
        if (!reason.isEmpty()) {
            const auto logged = [](const QString &start, const QString &reason) {
                return std::any_of(capturedLines().cbegin(), capturedLines().cend(),
                                   [&](const QString &line) {
                                       return line.startsWith(start) && line.endsWith(reason);
                                   });
            };
            QVERIFY(logged(u"[DeepLink] getInitialLink error: "_s, reason));
            QVERIFY(logged(u"[DeepLink] stream error: "_s, reason));
        }
#endif
    }

    void ownSchemeIsReadWhateverItsCase()
    {
        const auto parsed = AppLinkSource::parseArgument("LUMIVAST://join?invite=31313131");
        QCOMPARE(std::get<QUrl>(parsed).scheme(), u"lumivast"_s);
        Start start({"LUMIVAST://join?invite=31313131"}, &m_now);
        start.init();
        QCOMPARE(start.service.pendingInviteCode(), std::optional(u"31313131"_s));
    }

    void firstStartOfAnInstallationIsRecordedOnce()
    {
        Start first({}, &m_now);
        first.init();
        storeFlushed();
        QCOMPARE(StorageService::getInt(StorageService::kFirstLaunchTs), std::optional(kStart));
        QCOMPARE(StorageService::getBool(StorageService::kDeferredLinkProcessed),
                 std::optional(true));

        m_now += 48 * kHour;
        Start later({}, &m_now);
        later.init();
        storeFlushed();
        QCOMPARE(StorageService::getInt(StorageService::kFirstLaunchTs), std::optional(kStart));

        // Already processed without a first-launch time (an older installation): left so.
        (void)StorageService::remove(StorageService::kFirstLaunchTs);
        Start third({}, &m_now);
        third.init();
        storeFlushed();
        QVERIFY(!StorageService::contains(StorageService::kFirstLaunchTs));
    }

    void logLinesCarryNoInviteCode()
    {
        Start start({"lumivast://join?invite=80706050&from=Alice%20Smith"}, &m_now);
        start.init();
        m_now += 10;
        start.laterStart({"lumivast://join?invite=80706051"});
        QTest::qWait(50);
        for (const QString &line : capturedLines()) {
            QVERIFY2(!line.contains(u"807060"_s), qPrintable(line));
            QVERIFY2(!line.contains(u"Alice"_s), qPrintable(line));
        }
#ifndef QT_NO_DEBUG_OUTPUT
        QVERIFY(capturedLines().contains(u"[DeepLink] invite code: …50"_s));
        QVERIFY(capturedLines().contains(u"[DeepLink] received: lumivast://join?invite=…51"_s));
#endif
        QCOMPARE(DeepLinkService::redactedCode(u"ab"_s), u"…"_s);
    }
};

QTEST_GUILESS_MAIN(TestDeepLinkService)
#include "tst_deep_link_service.moc"
