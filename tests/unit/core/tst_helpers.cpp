#include "utils/helpers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// 44 characters, like the real setting.
const QString kSecret = u"Lv0-test-signing-secret-not-for-production-1"_s;
const QString kBase = u"http://127.0.0.1:54321"_s;

} // namespace

class TestHelpers final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedImageUrl_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("expected");
        // Expected signatures computed independently with Python:
        //   secret = "Lv0-test-signing-secret-not-for-production-1"
        //   d = hmac.new(secret.encode(), (path + ":" + str(exp)).encode(), hashlib.sha256)
        //   base64.urlsafe_b64encode(d.digest()).rstrip(b"=")
        QTest::newRow("path with a blank, not escaped")
            << u"groups/g1/photos/p 1.jpg"_s << qint64(1700000000)
            << kBase + u"/media/groups/g1/photos/p 1.jpg?exp=1700086400"
                       u"&sig=qHeSRl0Tsl7ICY-NNam8_A-bls0YgLhvn7UkgorrtMM"_s;
        QTest::newRow("non-ASCII path signed as UTF-8")
            << u"avatars/ü.png"_s << qint64(1735689600)
            << kBase + u"/media/avatars/ü.png?exp=1735776000"
                       u"&sig=B3w7zM1cfwCDrTVpYhnC61Y50x568y7QfPFefTnCebs"_s;
        QTest::newRow("empty path") << QString() << qint64(1700000000) << QString();
        // Addresses are kept only on the service itself: a stored address elsewhere is refused.
        QTest::newRow("address on the service")
            << kBase + u"/media/x.jpg?exp=1&sig=s"_s << qint64(1700000000)
            << kBase + u"/media/x.jpg?exp=1&sig=s"_s;
        QTest::newRow("address on another host")
            << u"https://cdn.example/x.jpg?a=1"_s << qint64(1700000000) << QString();
        QTest::newRow("another port")
            << u"http://127.0.0.1:8080/media/x.jpg"_s << qint64(1700000000) << QString();
        QTest::newRow("another scheme")
            << u"https://127.0.0.1:54321/media/x.jpg"_s << qint64(1700000000) << QString();
        QTest::newRow("host as a prefix")
            << u"http://127.0.0.1:54321.evil.example/x.jpg"_s << qint64(1700000000) << QString();
        QTest::newRow("user part before another host")
            << u"http://127.0.0.1:54321@evil.example/x.jpg"_s << qint64(1700000000) << QString();
        QTest::newRow("user part on the service")
            << u"http://user@127.0.0.1:54321/media/x.jpg"_s << qint64(1700000000) << QString();
        QTest::newRow("not an address") << u"http:x"_s << qint64(1700000000) << QString();
    }

    void signedImageUrl()
    {
        QFETCH(QString, path);
        QFETCH(qint64, now);
        QFETCH(QString, expected);
        QCOMPARE(Helpers::getImageUrl(path, kBase, kSecret, now), expected);
    }

    void settingsDrivenForms()
    {
        // The test environment names the settings file; the values come from there.
        qputenv("LUMIVAST_MEDIA_APP_TOKEN", "app-token-1234");
        QCOMPARE(Helpers::mediaHeaders(),
                 (QMap<QString, QString>{{u"X-LV-App"_s, u"app-token-1234"_s}}));
        qunsetenv("LUMIVAST_MEDIA_APP_TOKEN");

        const QString url = Helpers::getImageUrl(u"a/b.jpg"_s);
        QVERIFY(url.contains(u"/media/a/b.jpg?exp="_s));
        const qint64 exp = url.section(u"exp="_s, 1).section(u'&', 0, 0).toLongLong();
        QVERIFY(exp > QDateTime::currentSecsSinceEpoch() + 86000);
        QVERIFY(exp <= QDateTime::currentSecsSinceEpoch() + 86400);
    }

    void cacheKey_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("signed") << u"http://h/media/a.jpg?exp=1&sig=x"_s
                                << u"http://h/media/a.jpg"_s;
        QTest::newRow("no query") << u"http://h/media/a.jpg"_s << u"http://h/media/a.jpg"_s;
        QTest::newRow("two question marks") << u"a?b?c"_s << u"a"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void cacheKey()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(Helpers::getCacheKey(url), expected);
    }

    void basename_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unix") << u"/home/a/pic.jpg"_s << u"pic.jpg"_s;
        QTest::newRow("windows") << u"C:\\Users\\a\\pic.jpg"_s << u"pic.jpg"_s;
        QTest::newRow("mixed trailing") << u"C:\\photos/Trip\\//"_s << u"Trip"_s;
        QTest::newRow("bare name") << u"pic.jpg"_s << u"pic.jpg"_s;
        QTest::newRow("only separators") << u"/\\/"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void basename()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(Helpers::basename(path), expected);
    }

    void uniqueName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << u"Trip"_s << QStringList{u"Other"_s} << u"Trip"_s;
        QTest::newRow("taken in another case")
            << u"Trip"_s << QStringList{u"trip"_s, u"Trip (2)"_s} << u"Trip (3)"_s;
        QTest::newRow("gap is used")
            << u"Trip"_s << QStringList{u"TRIP"_s, u"trip (3)"_s} << u"Trip (2)"_s;
        QTest::newRow("none existing") << u"Trip"_s << QStringList{} << u"Trip"_s;
    }

    void uniqueName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QCOMPARE(Helpers::uniqueName(name, existing), expected);
    }

    void relativeTime_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("future") << qint64(-3600) << u"Just now"_s;
        QTest::newRow("59 s") << qint64(59) << u"Just now"_s;
        QTest::newRow("60 s") << qint64(60) << u"1m ago"_s;
        QTest::newRow("90 s") << qint64(90) << u"1m ago"_s;
        QTest::newRow("59 min 59 s") << qint64(3599) << u"59m ago"_s;
        QTest::newRow("1 h") << qint64(3600) << u"1h ago"_s;
        QTest::newRow("23 h 59 min") << qint64(86399) << u"23h ago"_s;
        QTest::newRow("exactly 24 h") << qint64(86400) << u"Yesterday"_s;
        QTest::newRow("47 h") << qint64(47 * 3600) << u"Yesterday"_s;
        QTest::newRow("2 days") << qint64(2 * 86400) << u"2d ago"_s;
        QTest::newRow("6 days 23 h") << qint64(6 * 86400 + 23 * 3600) << u"6d ago"_s;
        QTest::newRow("exactly 7 days") << qint64(7 * 86400) << u"Mar 3, 2025"_s;
    }

    void relativeTime()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2025, 3, 10), QTime(12, 0));
        QCOMPARE(Helpers::formatRelativeTime(now.addSecs(-secondsAgo), now), expected);
    }

    void formatDate_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("single-digit day")
            << QDateTime(QDate(2025, 3, 5), QTime(9, 0)) << u"Mar 5, 2025"_s;
        QTest::newRow("december") << QDateTime(QDate(2024, 12, 31), QTime(23, 59))
                                  << u"Dec 31, 2024"_s;
    }

    void formatDate()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        // English month names whatever the machine's language.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = Helpers::formatDate(time);
        QLocale::setDefault(previous);
        QCOMPARE(text, expected);
    }

    void inviteLinks_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        QTest::newRow("web link") << u"https://lumivast.app/join?invite=12345678"_s
                                  << std::optional(u"12345678"_s);
        QTest::newRow("web link over http")
            << u"http://lumivast.app/join?invite=12345678"_s << std::optional(u"12345678"_s);
        QTest::newRow("web link, other path") << u"https://lumivast.app/join/x?invite=1"_s << none;
        QTest::newRow("other host") << u"https://evil.example/join?invite=1"_s << none;
        QTest::newRow("subdomain") << u"https://www.lumivast.app/join?invite=1"_s << none;
        QTest::newRow("app scheme, any host and path")
            << u"lumivast://open/anything?x=1&invite=87654321"_s << std::optional(u"87654321"_s);
        QTest::newRow("app scheme without parameter") << u"lumivast://join"_s << none;
        QTest::newRow("web link without parameter") << u"https://lumivast.app/join"_s << none;
        QTest::newRow("encoded value")
            << u"lumivast://join?invite=12%2034"_s << std::optional(u"12 34"_s);
    }

    void inviteLinks()
    {
        QFETCH(QString, uri);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(Helpers::extractInviteCode(QUrl(uri), u"lumivast.app"_s), expected);
    }

    void qmlSingleton()
    {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQml\nimport Lumivast\nQtObject {\n"
            "    property string date: Helpers.formatDate(new Date(2025, 2, 5, 9, 0))\n"
            "    property string base: Helpers.basename('C:\\\\a\\\\b.jpg')\n}\n",
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("date").toString(), u"Mar 5, 2025"_s);
        QCOMPARE(object->property("base").toString(), u"b.jpg"_s);
    }

    void inviteUrlRoundTrip()
    {
        const QString url = Helpers::buildInviteUrl(u"12345678"_s, u"lumivast.app"_s);
        QCOMPARE(url, u"https://lumivast.app/join?invite=12345678"_s);
        QCOMPARE(Helpers::extractInviteCode(QUrl(url), u"lumivast.app"_s), u"12345678"_s);
    }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
