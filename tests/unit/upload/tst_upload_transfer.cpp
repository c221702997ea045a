// The upload engine's stateless exchanges: capture time from EXIF, reading presign and
// registration answers, which failures are transient, Retry-After, and the content hash.
#include "services/upload_transfer.h"
#include "utils/app_exception.h"

#include "await_blocking.h"

#include <supabase/exceptions.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

void put16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff)).append(char(value >> 8));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value & 0xffff));
    put16(out, quint16(value >> 16));
}

// The start of a JPEG whose EXIF (little-endian TIFF) holds one date: DateTimeOriginal in the
// Exif IFD, or DateTime in IFD0.
QByteArray jpegWithDate(const QByteArray &date, bool original)
{
    QByteArray tiff("II*\0", 4);
    put32(tiff, 8); // IFD0
    const QByteArray text = date + '\0';
    if (original) {
        put16(tiff, 1);
        put16(tiff, 0x8769); // Exif IFD pointer
        put16(tiff, 4);      // LONG
        put32(tiff, 1);
        put32(tiff, 26); // the Exif IFD follows IFD0
        put32(tiff, 0);
        put16(tiff, 1);
        put16(tiff, 0x9003); // DateTimeOriginal
        put16(tiff, 2);      // ASCII
        put32(tiff, quint32(text.size()));
        put32(tiff, 44); // the text follows the Exif IFD
        put32(tiff, 0);
    } else {
        put16(tiff, 1);
        put16(tiff, 0x0132); // DateTime
        put16(tiff, 2);
        put32(tiff, quint32(text.size()));
        put32(tiff, 26);
        put32(tiff, 0);
    }
    tiff.append(text);
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray jpeg("\xff\xd8\xff\xe1", 4);
    const int length = int(app1.size()) + 2;
    jpeg.append(char(length >> 8)).append(char(length & 0xff));
    return jpeg + app1 + QByteArray("\xff\xd9", 2);
}

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

template<typename Error>
std::exception_ptr failure(Error error)
{
    return std::make_exception_ptr(std::move(error));
}

} // namespace

class TestUploadTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captureTimeFromExif_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("expected");
        QTest::newRow("DateTimeOriginal")
            << jpegWithDate("2024:03:09 14:05:30", true) << u"2024-03-09T14:05:30.000Z"_s;
        QTest::newRow("DateTime when no original")
            << jpegWithDate("2019:12:31 23:59:58", false) << u"2019-12-31T23:59:58.000Z"_s;
        QTest::newRow("fewer than six parts") << jpegWithDate("2024:03:09", true) << QString();
        QTest::newRow("not numeric") << jpegWithDate("2024:03:09 aa:05:30", true) << QString();
        QTest::newRow("no EXIF") << QByteArray("\xff\xd8\xff\xd9", 4) << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void captureTimeFromExif()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, expected);
        QCOMPARE(UploadTransfer::captureTimeFromExif(head).value_or(QString()), expected);
    }

    void presignAnswers()
    {
        const QJsonObject pairs = UploadTransfer::unwrap(parse(R"({"data": {"pairs": [
            {"original_key": "o1", "thumb_key": "t1", "original_put_url": "u1", "thumb_put_url": "v1"},
            {"original_key": "o2", "thumb_key": "t2", "original_put_url": "u2", "thumb_put_url": "v2"}]}})"));
        const auto first = UploadTransfer::pairOf(pairs);
        QVERIFY(first);
        QCOMPARE(first->originalKey, u"o1"_s);
        QCOMPARE(first->thumbPutUrl, u"v1"_s);

        const auto pair = UploadTransfer::pairOf(parse(R"({"pair": {"original_key": "o",
            "thumb_key": "t", "original_put_url": "u", "thumb_put_url": "v"}, "pairs": []})"));
        QVERIFY(pair);
        QCOMPARE(pair->originalPutUrl, u"u"_s);

        QVERIFY(!UploadTransfer::pairOf(parse(R"({"pairs": []})")));
        QVERIFY(!UploadTransfer::pairOf(parse(R"({"pair": {"original_key": "o"}})")));
        QVERIFY(!UploadTransfer::pairOf(parse(R"({"duplicate": false})")));

        const QJsonObject duplicate =
            UploadTransfer::unwrap(parse(R"({"duplicate": true, "photo": {"photo_id": "p1"}})"));
        QCOMPARE(UploadTransfer::photoIdOf(duplicate).value_or(QString()), u"p1"_s);
        const QJsonObject created = UploadTransfer::unwrap(
            parse(R"({"data": {"duplicate": true, "photo": {"photo_id": "p2"}}})"));
        QVERIFY(created.value(u"duplicate"_s).toBool());
        QCOMPARE(UploadTransfer::photoIdOf(created).value_or(QString()), u"p2"_s);
        QVERIFY(!UploadTransfer::photoIdOf(parse(R"({"photo": {"photo_id": 7}})")));
    }

    void transientErrors_data()
    {
        const QUrl url(u"http://127.0.0.1/s3/x.jpg"_s);
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("transient");
        for (int status : {408, 429, 500, 503, 599})
            QTest::addRow("PUT %d", status)
                << failure(supabase::HttpException(status, "PUT", url)) << true;
        for (int status : {400, 401, 403, 404, 413})
            QTest::addRow("PUT %d", status)
                << failure(supabase::HttpException(status, "PUT", url)) << false;
        QTest::newRow("no answer")
            << failure(supabase::NetworkException(supabase::NetworkException::Kind::Reset,
                                                  u"Connection reset by peer"_s))
            << true;
        QTest::newRow("time-out") << failure(supabase::NetworkException::timeout(
                                         std::chrono::seconds(30), "PUT", url))
                                  << true;
        QTest::newRow("cancelled") << failure(supabase::CancelledException("PUT", url)) << false;
        QTest::newRow("text names the network")
            << failure(AppException(u"Network is unreachable"_s)) << true;
        QTest::newRow("undecodable")
            << failure(std::runtime_error("Failed to decode image")) << false;
        QTest::newRow("function 503 (not a transfer)")
            << failure(supabase::FunctionException(503, QJsonValue(u"down"_s), u"x"_s)) << false;
    }

    void transientErrors()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, transient);
        QCOMPARE(UploadTransfer::isTransientError(error), transient);
    }

    void retryAfterIsReadFromAnswers()
    {
        using namespace std::chrono_literals;
        QCOMPARE(supabase::retryAfterOf({{"Retry-After", "7"}}), std::optional(7s));
        QCOMPARE(supabase::retryAfterOf({{"retry-after", " 0 "}}), std::optional(0s));
        QCOMPARE(supabase::retryAfterOf({{"Retry-After", "soon"}}), std::nullopt);
        QCOMPARE(supabase::retryAfterOf({}), std::nullopt);
        // The HTTP form: IMF-fixdate in GMT.
        const QByteArray inAMinute = QLocale::c()
                                         .toString(QDateTime::currentDateTimeUtc().addSecs(60),
                                                   u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s)
                                         .toLatin1();
        const auto dated = supabase::retryAfterOf({{"Retry-After", inAMinute}});
        QVERIFY(dated && dated->count() >= 58 && dated->count() <= 60);
        const QByteArray past = "Wed, 21 Oct 2015 07:28:00 GMT";
        QCOMPARE(supabase::retryAfterOf({{"Retry-After", past}}), std::optional(0s));

        const QUrl url(u"http://h/x"_s);
        QCOMPARE(UploadTransfer::retryAfterOf(
                     failure(supabase::HttpException(503, "PUT", url, {}, std::optional(5s)))),
                 std::optional(5s));
        QCOMPARE(UploadTransfer::retryAfterOf(failure(
                     supabase::FunctionException(429, QJsonValue(), u""_s, std::optional(3s)))),
                 std::optional(3s));
        // A wait of days is a broken answer; the item would look stuck.
        QCOMPARE(UploadTransfer::retryAfterOf(
                     failure(supabase::HttpException(503, "PUT", url, {}, std::optional(86400s)))),
                 std::optional(3600s));
        QCOMPARE(UploadTransfer::retryAfterOf(failure(AppException(u"x"_s))), std::nullopt);
    }

    void waitsStayWithinTheirBounds_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<double>("draw");
        QTest::addColumn<int>("retryAfter"); // seconds; -1: the answer had none
        QTest::addColumn<qint64>("rateLimitSeconds");
        QTest::addColumn<qint64>("backoffMs");
        const int none = -1;
        QTest::newRow("first, no answer") << 0 << 0.5 << none << qint64(2) << qint64(250);
        QTest::newRow("fifth, no answer") << 4 << 0.999999 << none << qint64(32) << qint64(7999);
        QTest::newRow("seventh, no answer") << 6 << 0.0 << none << qint64(60) << qint64(0);
        QTest::newRow("Retry-After 3 s") << 0 << 0.1 << 3 << qint64(3) << qint64(3000);
        QTest::newRow("Retry-After an hour") << 1 << 0.1 << 3600 << qint64(60) << qint64(10000);
        QTest::newRow("Retry-After 0") << 2 << 0.25 << 0 << qint64(8) << qint64(500);
    }
    void waitsStayWithinTheirBounds()
    {
        QFETCH(int, attempt);
        QFETCH(double, draw);
        QFETCH(int, retryAfter);
        QFETCH(qint64, rateLimitSeconds);
        QFETCH(qint64, backoffMs);
        const auto asked =
            retryAfter < 0 ? std::nullopt : std::optional(std::chrono::seconds(retryAfter));
        QCOMPARE(UploadTransfer::rateLimitWait(attempt, asked).count(), rateLimitSeconds);
        QCOMPARE(UploadTransfer::backoffDelayMs(attempt, draw, asked), backoffMs);
    }

    void aCancelEndsARateLimitWait()
    {
        using namespace std::chrono_literals;
        supabase::CancelToken cancel;
        int runs = 0;
        std::optional<supabase::CancelToken> seen;
        auto action = [&](std::optional<supabase::CancelToken> token) -> QCoro::Task<QJsonObject> {
            ++runs;
            seen = token;
            throw supabase::FunctionException(429, QJsonValue(), u"Too Many Requests"_s,
                                              std::optional(3600s));
            co_return QJsonObject();
        };
        QTimer::singleShot(200, [cancel] { cancel.cancel(); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(
            supabase::CancelledException,
            testing::awaitBlocking(UploadTransfer::retryOnRateLimit(action, cancel)));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(runs, 1);
        // The request itself is bound to the same token.
        QVERIFY(seen && seen->isCancelled());
    }

    void md5IsOfTheWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.bin"_s);
        QByteArray bytes(3 * 1024 * 1024 + 17, 'a'); // spans several read blocks
        bytes[12345] = 'b';
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QCOMPARE(
            testing::awaitBlocking(UploadTransfer::computeMd5(path)),
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            testing::awaitBlocking(UploadTransfer::computeMd5(dir.filePath(u"missing.jpg"_s))));
    }
};

QTEST_MAIN(TestUploadTransfer)
#include "tst_upload_transfer.moc"
