// Twenty times over, a child process starts uploading 20 photos and is killed at a random
// moment; a new child resumes the stored queue. However the kill falls (hashing, a PUT, between a
// PUT and the registration, a store write), every photo must end at the service exactly once and
// be paid for once.
#include "upload_support.h"

#include "services/storage_service.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace upload_test;

namespace {

constexpr int kPhotos = 20;
constexpr int kRounds = 20;
constexpr int kKillWindowMs = 4500;

} // namespace

class TestUploadKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(devserver::reset());
        QVERIFY(liftCodeLimits());
        signInGateway();
    }

    void everyPhotoOnceAfterRandomKills()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto *random = QRandomGenerator::global();
        int killedUploading = 0;
        for (int round = 0; round < kRounds; ++round) {
            QVERIFY(devserver::reset());
            QVERIFY(liftCodeLimits());
            const QString group = groupId();
            const QStringList photos =
                makePhotos(dir.filePath(u"photos"_s), kPhotos, u"r%1"_s.arg(round), {320, 240});
            QStringList hashes;
            for (const auto &path : photos)
                hashes.append(md5Of(path));
            const int creditsBefore = creditsRemaining();
            const QString store = dir.filePath(u"store%1"_s.arg(round));

            QProcess first;
            QVERIFY(startChild(first, store, group, photos));
            // The pick is on disk from here on; before it, a kill loses the pick as a whole,
            // which is no fault of the engine.
            QByteArray output;
            QTRY_VERIFY_WITH_TIMEOUT(
                (output += first.readAllStandardOutput(), output.contains("QUEUED")) ||
                    first.state() == QProcess::NotRunning,
                60000);
            QVERIFY(output.contains("QUEUED"));
            // Starts are 200 ms apart, so 20 photos take a few seconds: the kill lands anywhere
            // from the first hash to the last registration.
            if (first.waitForFinished(static_cast<int>(random->bounded(kKillWindowMs)))) {
                QCOMPARE(first.exitCode(), 0);
            } else {
                first.kill();
                QVERIFY(first.waitForFinished(10000));
                ++killedUploading;
            }

            QProcess restart;
            QVERIFY(startChild(restart, store, group, {}));
            QVERIFY(restart.waitForFinished(180000));
            QCOMPARE(restart.exitStatus(), QProcess::NormalExit);
            QCOMPARE(restart.exitCode(), 0);
            QVERIFY(restart.readAllStandardOutput().contains("DONE"));

            const auto held = photosByHash(group, hashes);
            for (const auto &hash : hashes)
                QVERIFY2(held.value(hash) == 1, qPrintable(u"round %1"_s.arg(round)));
            QCOMPARE(creditsRemaining(), creditsBefore - kPhotos);
            StorageService::init(store);
            QVERIFY(StorageService::getUploadQueue().isEmpty());
        }
        qInfo("%d of %d first runs were killed while uploading", killedUploading, kRounds);
        QVERIFY(killedUploading > kRounds / 2);
    }

private:
    static bool startChild(QProcess &child, const QString &store, const QString &group,
                           const QStringList &photos)
    {
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Forty runs of diagnostic lines would bury a failure.
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_LOGGING_RULES"_s, u"*.debug=false"_s);
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(UPLOAD_KILL_CHILD), QStringList{store, group} + photos);
        return child.waitForStarted(10000);
    }
};

QTEST_MAIN(TestUploadKill)
#include "tst_upload_kill.moc"
