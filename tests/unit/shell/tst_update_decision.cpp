#include "controllers/splash_controller.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QJsonObject>)

namespace {

const QString kDefaultMessage = u"A new version is available. Please update to continue."_s;

QJsonObject config(const QString &min, const QString &latest, bool force)
{
    return {{u"platform"_s, u"windows"_s},
            {u"min_version"_s, min},
            {u"latest_version"_s, latest},
            {u"force_update"_s, force},
            {u"store_url"_s, u"https://lumivast.app/download/windows"_s},
            {u"update_message"_s, u"Please update."_s}};
}

} // namespace

/// Records what the app asked the system to open, instead of opening it.
class UrlRecorder final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

class TestUpdateDecision : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decision_data()
    {
        QTest::addColumn<std::optional<QJsonObject>>("row");
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<bool>("due");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("currentVersion");
        QTest::addColumn<QString>("latestVersion");

        using Row = std::optional<QJsonObject>;
        QTest::newRow("no row") << Row() << u"1.0.19+19"_s << false << false << QString()
                                << QString();
        QTest::newRow("row without columns: defaults never newer")
            << Row(QJsonObject{{u"platform"_s, u"windows"_s}}) << u"1.0.19+19"_s << false << false
            << QString() << QString();
        QTest::newRow("up to date") << Row(config(u"1.0.0"_s, u"1.0.19"_s, false)) << u"1.0.19+19"_s
                                    << false << false << QString() << QString();
        QTest::newRow("forced below the minimum")
            << Row(config(u"1.2.1"_s, u"1.3.0"_s, true)) << u"1.2.0+7"_s << true << true
            << u"1.2.0"_s << u"1.3.0"_s;
        QTest::newRow("below the minimum, not forced, older than latest")
            << Row(config(u"1.2.1"_s, u"1.3.0"_s, false)) << u"1.2.0+7"_s << true << false
            << u"1.2.0"_s << u"1.3.0"_s;
        QTest::newRow("below the minimum, not forced, at latest")
            << Row(config(u"1.2.1"_s, u"1.2.0"_s, false)) << u"1.2.0+7"_s << false << false
            << QString() << QString();
        QTest::newRow("forced flag but at the minimum: soft")
            << Row(config(u"1.2.0"_s, u"1.3.0"_s, true)) << u"1.2.0+7"_s << true << false
            << u"1.2.0"_s << u"1.3.0"_s;
        QTest::newRow("numeric, not text, comparison")
            << Row(config(u"1.0.0"_s, u"1.9.9"_s, true)) << u"1.10.0+1"_s << false << false
            << QString() << QString();
        QTest::newRow("two-part version") << Row(config(u"1.0.0"_s, u"2.1.0"_s, false)) << u"2.1"_s
                                          << false << false << QString() << QString();
        QTest::newRow("force_update of another type is off")
            << Row(QJsonObject{{u"min_version"_s, u"9.0.0"_s},
                               {u"latest_version"_s, u"9.0.0"_s},
                               {u"force_update"_s, u"true"_s}})
            << u"1.0.0+1"_s << true << false << u"1.0.0"_s << u"9.0.0"_s;
    }

    void decision()
    {
        QFETCH(std::optional<QJsonObject>, row);
        QFETCH(QString, appVersion);
        QFETCH(bool, due);
        const auto decision = SplashController::decideUpdate(row, appVersion);
        QCOMPARE(decision.has_value(), due);
        if (!decision)
            return;
        QFETCH(bool, forced);
        QFETCH(QString, currentVersion);
        QFETCH(QString, latestVersion);
        QCOMPARE(decision->isForced, forced);
        QCOMPARE(decision->currentVersion, currentVersion);
        QCOMPARE(decision->latestVersion, latestVersion);
        const QVariantMap map = decision->toMap();
        QCOMPARE(map.value(u"isForced"_s).toBool(), forced);
        QCOMPARE(map.value(u"currentVersion"_s).toString(), currentVersion);
    }

    void messageAndStoreAddress()
    {
        auto decision =
            SplashController::decideUpdate(config(u"1.0.0"_s, u"2.0.0"_s, false), u"1.0.0+1"_s);
        QVERIFY(decision);
        QCOMPARE(decision->message, u"Please update."_s);
        QCOMPARE(decision->storeUrl, u"https://lumivast.app/download/windows"_s);

        // Missing or null columns take their defaults.
        decision = SplashController::decideUpdate(
            QJsonObject{{u"latest_version"_s, u"2.0.0"_s}, {u"update_message"_s, QJsonValue()}},
            u"1.0.0+1"_s);
        QVERIFY(decision);
        QCOMPARE(decision->message, kDefaultMessage);
        QCOMPARE(decision->storeUrl, QString());
        QVERIFY(!decision->isForced);
    }

    void logLines()
    {
        QTest::ignoreMessage(QtDebugMsg, "[Splash] Update check: config = null");
        QVERIFY(!SplashController::decideUpdate(std::nullopt, u"1.0.19+19"_s));

        QTest::ignoreMessage(
            QtDebugMsg,
            QRegularExpression(u"^\\[Splash\\] Update check: config = \\{.*min_version.*\\}$"_s));
        QTest::ignoreMessage(QtDebugMsg, "[Splash] Update check: current=1.2.0+7, min=1.2.1, "
                                         "latest=1.3.0, force=true");
        QTest::ignoreMessage(QtDebugMsg, "[Splash] Force update required: 1.2.0+7 < 1.2.1");
        QVERIFY(SplashController::decideUpdate(config(u"1.2.1"_s, u"1.3.0"_s, true), u"1.2.0+7"_s));

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"config = "_s));
        QTest::ignoreMessage(QtDebugMsg, "[Splash] Update check: current=1.2.0+7, min=1.0.0, "
                                         "latest=1.3.0, force=false");
        QTest::ignoreMessage(QtDebugMsg, "[Splash] Soft update available: 1.2.0+7 < 1.3.0");
        QVERIFY(
            SplashController::decideUpdate(config(u"1.0.0"_s, u"1.3.0"_s, false), u"1.2.0+7"_s));
    }

    void openStore_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");

        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blank") << u"   "_s << false;
        QTest::newRow("web address") << u"https://lumivast.app/download/windows"_s << true;
        QTest::newRow("store address") << u"ms-windows-store://pdp/?productid=9ABC"_s << true;
        QTest::newRow("local file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("no scheme") << u"lumivast.app/download"_s << false;
        QTest::newRow("other program") << u"mailto:someone@example.com"_s << false;
    }

    void openStore()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        UrlRecorder recorder;
        for (const auto scheme : {"https", "http", "ms-windows-store", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
        const bool handed = SplashController::_openStore(address);
        for (const auto scheme : {"https", "http", "ms-windows-store", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        QCOMPARE(handed, opened);
        QCOMPARE(recorder.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(recorder.opened.first(), QUrl(address.trimmed()));
    }
};

QTEST_MAIN(TestUpdateDecision)
#include "tst_update_decision.moc"
