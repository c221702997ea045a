#include "config/app_settings.h"
#include "services/image_cache.h"
#include "services/media_disk_cache.h"
#include "services/media_image_provider.h"
#include "services/media_network.h"
#include "utils/helpers.h"

#include "devserver_client.h"
#include "local_session.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kThumb = u"demo/thumbs/photo-1.jpg"_s;
const QString kPhoto = u"demo/photo-2.jpg"_s;

/// The address of `path` signed as if it were `offset` seconds from now: each offset gives a
/// different signature.
QString signedUrl(const QString &path, qint64 offset)
{
    const AppSettings &settings = AppSettings::instance();
    return Helpers::getImageUrl(path, settings.backendUrl(), settings.mediaSigningSecret(),
                                QDateTime::currentSecsSinceEpoch() + offset);
}

/// How many answered GETs of `/media/<path>` the service has logged.
int downloadsLogged(const QString &path)
{
    QFile log(qEnvironmentVariable("LUMIVAST_DEVSERVER_STATE_DIR") + u"/devserver.log"_s);
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromUtf8(log.readAll());
    return int(text.count(u"[http] GET /media/"_s + path + u" 200"_s));
}

/// The service writes a request's line after its answer: wait for `expected`, then a little
/// longer so that a surplus download would show too.
int downloadsAfter(const QString &path, int before, int expected)
{
    // A timeout shows as a count below the expected one.
    (void)QTest::qWaitFor([&] { return downloadsLogged(path) - before >= expected; }, 5000);
    QTest::qWait(300);
    return downloadsLogged(path) - before;
}

QByteArray finishedBody(QNetworkReply *reply)
{
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(15000))
            return {};
    }
    return reply->readAll();
}

} // namespace

class TestMediaNetwork final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(!AppSettings::instance().backendUrl().isEmpty());
        // The service makes its demo pictures in the background on its first start.
        QTRY_VERIFY_WITH_TIMEOUT(mediaReady(kThumb) && mediaReady(kPhoto), 60000);
    }

    void init() { MediaDiskCache::instance().clear(); }

    void aPictureSignedAgainIsNotDownloadedAgain()
    {
        MediaNetworkAccessManager manager;
        const int before = downloadsLogged(kThumb);
        std::unique_ptr<QNetworkReply> first(manager.get(QNetworkRequest(signedUrl(kThumb, 0))));
        const QByteArray firstBody = finishedBody(first.get());
        QCOMPARE(first->error(), QNetworkReply::NoError);
        QVERIFY(firstBody.startsWith("\xFF\xD8"));

        // Another expiry, another signature, the same cache key.
        const QString resigned = signedUrl(kThumb, 3600);
        QVERIFY(resigned != first->url().toString());
        std::unique_ptr<QNetworkReply> second(manager.get(QNetworkRequest(resigned)));
        QCOMPARE(finishedBody(second.get()), firstBody);
        QCOMPARE(second->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

        // A manager of another loading thread finds it too.
        MediaNetworkAccessManager other;
        std::unique_ptr<QNetworkReply> third(other.get(QNetworkRequest(signedUrl(kThumb, 60))));
        QCOMPARE(finishedBody(third.get()), firstBody);

        QCOMPARE(downloadsAfter(kThumb, before, 1), 1);
    }

    void requestsInFlightForOneKeyShareOneDownload()
    {
        const int before = downloadsLogged(kPhoto);
        MediaNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> a(manager.get(QNetworkRequest(signedUrl(kPhoto, 0))));
        std::unique_ptr<QNetworkReply> b(manager.get(QNetworkRequest(signedUrl(kPhoto, 10))));

        // And one from a manager on another thread, as the engine's loader threads have.
        QThread thread;
        thread.start();
        // Written on that thread; `done` last, so the rest is complete once it reads true.
        struct
        {
            QByteArray body;
            QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
            std::atomic_bool done = false;
        } fromThread;
        auto *remote = new MediaNetworkAccessManager;
        remote->moveToThread(&thread);
        QMetaObject::invokeMethod(
            remote,
            [remote, &fromThread] {
                QNetworkReply *reply = remote->get(QNetworkRequest(signedUrl(kPhoto, 20)));
                QObject::connect(reply, &QNetworkReply::finished, remote, [reply, &fromThread] {
                    fromThread.error = reply->error();
                    fromThread.body = reply->readAll();
                    fromThread.done.store(true);
                });
            },
            Qt::QueuedConnection);

        const QByteArray bodyA = finishedBody(a.get());
        QCOMPARE(a->error(), QNetworkReply::NoError);
        QVERIFY(!bodyA.isEmpty());
        QCOMPARE(finishedBody(b.get()), bodyA);
        QTRY_VERIFY_WITH_TIMEOUT(fromThread.done.load(), 15000);
        QCOMPARE(fromThread.error, QNetworkReply::NoError);
        QCOMPARE(fromThread.body, bodyA);
        QMetaObject::invokeMethod(remote, &QObject::deleteLater);
        thread.quit();
        thread.wait();

        QCOMPARE(downloadsAfter(kPhoto, before, 1), 1);
    }

    void aFailedDownloadReachesEveryWaiterAndIsNotKept()
    {
        const QString missing = u"demo/thumbs/no-such-photo.jpg"_s;
        MediaNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> a(manager.get(QNetworkRequest(signedUrl(missing, 0))));
        std::unique_ptr<QNetworkReply> b(manager.get(QNetworkRequest(signedUrl(missing, 5))));
        finishedBody(a.get());
        finishedBody(b.get());
        QCOMPARE(a->error(), QNetworkReply::ContentNotFoundError);
        QCOMPARE(b->error(), QNetworkReply::ContentNotFoundError);
        QCOMPARE(b->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        // The engine prints a failed picture's error text: it never names the signed address.
        for (QNetworkReply *reply : {a.get(), b.get()}) {
            QVERIFY(!reply->errorString().isEmpty());
            QVERIFY(!reply->errorString().contains(u"sig="_s));
            QVERIFY(!reply->errorString().contains(u"/media/"_s));
        }
        QVERIFY(!MediaDiskCache::instance().contains(Helpers::getCacheKey(a->url().toString())));
    }

    void anAbortedWaiterLeavesTheOthersTheirPicture()
    {
        MediaNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> a(manager.get(QNetworkRequest(signedUrl(kThumb, 0))));
        std::unique_ptr<QNetworkReply> b(manager.get(QNetworkRequest(signedUrl(kThumb, 7))));
        a->abort();
        QVERIFY(a->isFinished());
        QCOMPARE(a->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(finishedBody(b.get()).startsWith("\xFF\xD8"));
    }

    // A picture Qt stops wanting (a page paged past before it came) ends at once: its download
    // is aborted instead of awaited, and nothing is decoded into the picture cache. The same
    // request left alone delivers the picture.
    void aCancelledPictureStopsItsDownload()
    {
        ImageCache::instance().clear();
        MediaImageProvider provider;
        const auto request = [&provider](qint64 signedAt) {
            const QString source = MediaImageProvider::sourceFor(signedUrl(kPhoto, signedAt));
            const QString prefix =
                u"image://"_s + QLatin1String(MediaImageProvider::kProviderId) + u'/';
            return std::unique_ptr<QQuickImageResponse>(
                provider.requestImageResponse(source.mid(prefix.size()), QSize(400, 300)));
        };

        QVERIFY(devserver::fault(
            {{u"path_prefix"_s, u"/media/"_s + kPhoto}, {u"delay_ms"_s, 2000}, {u"count"_s, 1}}));
        auto cancelled = request(13);
        QSignalSpy finished(cancelled.get(), &QQuickImageResponse::finished);
        QElapsedTimer clock;
        clock.start();
        cancelled->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 1000);
        QVERIFY(clock.elapsed() < 1500);
        QVERIFY(!cancelled->errorString().isEmpty());
        QTest::qWait(2500); // past the held answer
        QCOMPARE(finished.size(), 1);
        QCOMPARE(ImageCache::instance().count(), 0);

        auto kept = request(17);
        QSignalSpy delivered(kept.get(), &QQuickImageResponse::finished);
        QVERIFY(delivered.wait(15000));
        QCOMPARE(kept->errorString(), QString());
        QCOMPARE(ImageCache::instance().count(), 1);
    }

    // A picture address on any other host (or port) is refused before a connection is made, so
    // neither the request nor the app header ever reaches it.
    void anAddressOffTheServiceIsNeverContacted()
    {
        QTcpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress::LocalHost));
        const QString port = QString::number(elsewhere.serverPort());
        MediaNetworkAccessManager manager;
        for (const QString &url : {u"http://127.0.0.1:"_s + port + u"/media/"_s + kThumb,
                                   u"http://localhost:"_s + port + u"/x.png"_s}) {
            std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
            QCOMPARE(finishedBody(reply.get()), QByteArray());
            QCOMPARE(reply->error(), QNetworkReply::ContentAccessDenied);
        }
        QVERIFY(!elsewhere.waitForNewConnection(300));
    }

    // An answer over the bound is dropped as it arrives, never held whole nor kept on disk.
    void anOversizedAnswerIsRefused()
    {
        const QString path = u"test/oversized.jpg"_s;
        const QString file =
            qEnvironmentVariable("LUMIVAST_DEVSERVER_STATE_DIR") + u"/objects/"_s + path;
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile object(file);
        QVERIFY(object.open(QIODevice::WriteOnly));
        QVERIFY(object.resize(MediaNetworkAccessManager::kMaxPictureBytes + 1));
        object.close();

        MediaNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(signedUrl(path, 0))));
        QCOMPARE(finishedBody(reply.get()), QByteArray());
        QCOMPARE(reply->error(), QNetworkReply::UnknownContentError);
        QVERIFY(
            !MediaDiskCache::instance().contains(Helpers::getCacheKey(reply->url().toString())));
        QFile::remove(file);
    }

    // The pictures are those of one user's groups: signing out forgets them, on disk and in
    // memory.
    void signingOutForgetsThePictures()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        testing::initLocalServices(data.path());
        QVERIFY(devserver::reset()); // no code-sending limit left by an earlier test
        QVERIFY(testing::signInWithSentCode(u"+15555550101"_s));
        MediaNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(signedUrl(kThumb, 0))));
        QVERIFY(finishedBody(reply.get()).startsWith("\xFF\xD8"));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ImageCache::instance().insert(u"picture"_s, picture);
        QVERIFY(MediaDiskCache::instance().count() > 0);
        QVERIFY(ImageCache::instance().count() > 0);

        testing::awaitBlocking(SupabaseService::instance().signOut());
        QCOMPARE(MediaDiskCache::instance().count(), 0);
        QCOMPARE(ImageCache::instance().count(), 0);
    }

private:
    static bool mediaReady(const QString &path)
    {
        MediaNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(signedUrl(path, 0))));
        finishedBody(reply.get());
        MediaDiskCache::instance().clear();
        return reply->error() == QNetworkReply::NoError;
    }
};

QTEST_GUILESS_MAIN(TestMediaNetwork)

#include "tst_media_network.moc"
