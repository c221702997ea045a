#include "services/storage_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "await_blocking.h"

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Quality settings shaped like the upload quality record: one tier name, "low" when unknown.
struct TierSettings
{
    QString tier = u"low"_s;

    static TierSettings fromString(const QString &text)
    {
        const QString tier =
            QJsonDocument::fromJson(text.toUtf8()).object().value(u"imageTier"_s).toString();
        if (tier == u"medium"_s || tier == u"original"_s)
            return {tier};
        return {};
    }
    [[nodiscard]] QJsonObject toJson() const { return {{u"imageTier"_s, tier}}; }
};

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QJsonObject readStoreFile(const QString &folder)
{
    return QJsonDocument::fromJson(readBytes(QDir(folder).filePath(StorageService::kFileName)))
        .object();
}

QString queueText(const QList<QJsonObject> &items)
{
    QJsonArray array;
    for (const auto &item : items)
        array.append(item);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QJsonObject item(const QString &id, const QString &status)
{
    return {{u"id"_s, id}, {u"status"_s, status}};
}

// The state a killed writer may leave: the payload always matches its counter.
QString payloadFor(qint64 counter)
{
    return QString::number(counter).append(u';').repeated(150000);
}

// Child process for the kill test: rewrites the store as fast as it can until killed.
int runWriter(const QString &folder)
{
    StorageService::init(folder);
    qint64 counter = StorageService::getInt(u"counter"_s).value_or(0);
    bool announced = false;
    for (;;) {
        ++counter;
        [[maybe_unused]] auto first = StorageService::setInt(u"counter"_s, counter);
        testing::awaitBlocking(StorageService::setString(u"payload"_s, payloadFor(counter)));
        if (!announced) {
            announced = true;
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
}

} // namespace

class TestStorageService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.emplace().isValid());
        StorageService::init(m_dir->path());
        QVERIFY(StorageService::loadError().isEmpty());
    }

    void cleanup()
    {
        StorageService::flush();
        m_dir.reset();
    }

    void theStoreFolderIsTheOwnersOnly()
    {
        const QString folder = m_dir->filePath(u"data/Lumivast"_s);
        StorageService::init(folder);
        QVERIFY(StorageService::loadError().isEmpty());
        QCOMPARE(QFile::permissions(folder) &
                     ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::Permissions());
    }

    void emptyStoreReadsEmptyValues()
    {
        QVERIFY(StorageService::isOpen());
        QCOMPARE(StorageService::filePath(), QDir(m_dir->path()).filePath(u"local_store.json"_s));
        QVERIFY(!StorageService::getUserData());
        QVERIFY(!StorageService::hasSeenOnboarding());
        QVERIFY(StorageService::getUploadQueue().isEmpty());
        QVERIFY(StorageService::getUploadHistory().isEmpty());
        QCOMPARE(StorageService::getUploadQualitySettings<TierSettings>().tier, u"low"_s);
        QVERIFY(!QFile::exists(StorageService::filePath()));
    }

    void dataFolderFromEnvironment()
    {
        QTemporaryDir other;
        qputenv("LUMIVAST_DATA_HOME", other.path().toUtf8());
        StorageService::init();
        qunsetenv("LUMIVAST_DATA_HOME");
        QCOMPARE(StorageService::filePath(), QDir(other.path()).filePath(u"local_store.json"_s));
    }

    void valuesSurviveReopening()
    {
        const QJsonObject user{{u"user_id"_s, u"u1"_s}, {u"name"_s, u"Ann"_s}, {u"extra"_s, 3}};
        testing::awaitBlocking(StorageService::setUserData(user));
        testing::awaitBlocking(StorageService::setBool(StorageService::kOnboardingSeen, true));
        testing::awaitBlocking(
            StorageService::setInt(StorageService::kPendingInviteTs, 1733000000123));
        testing::awaitBlocking(
            StorageService::saveUploadQualitySettings(TierSettings{u"medium"_s}));

        // On disk: structured values as JSON text, the rest as plain JSON values.
        const QJsonObject file = readStoreFile(m_dir->path());
        QCOMPARE(file.value(u"user_data"_s).toString(), StorageService::toJsonText(user));
        QCOMPARE(file.value(u"upload_quality"_s).toString(), u"{\"imageTier\":\"medium\"}"_s);
        // Readable by its owner only.
        const auto permissions = QFile::permissions(StorageService::filePath());
        QVERIFY(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        StorageService::init(m_dir->path());
        QCOMPARE(StorageService::getUserData(), user);
        QVERIFY(StorageService::hasSeenOnboarding());
        QCOMPARE(StorageService::getInt(StorageService::kPendingInviteTs), 1733000000123);
        QCOMPARE(StorageService::getUploadQualitySettings<TierSettings>().tier, u"medium"_s);
    }

    void malformedValuesReadAsEmpty_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << u"{oops"_s;
        QTest::newRow("JSON array") << u"[1,2]"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("array of non-objects") << u"[{\"id\":\"a\"},3]"_s;
    }

    void malformedValuesReadAsEmpty()
    {
        QFETCH(QString, text);
        testing::awaitBlocking(StorageService::setString(StorageService::kUserData, text));
        testing::awaitBlocking(StorageService::setString(StorageService::kUploadQueue, text));
        testing::awaitBlocking(StorageService::setString(StorageService::kUploadHistory, text));
        testing::awaitBlocking(StorageService::setString(StorageService::kUploadQuality, text));
        QVERIFY(!StorageService::getUserData());
        QVERIFY(StorageService::getUploadQueue().isEmpty());
        QVERIFY(StorageService::getUploadHistory().isEmpty());
        QCOMPARE(StorageService::getUploadQualitySettings<TierSettings>().tier, u"low"_s);
        // Reading never rewrites what it could not decode.
        StorageService::flush();
        QCOMPARE(readStoreFile(m_dir->path()).value(u"upload_history"_s).toString(), text);
    }

    void valuesOfAnotherTypeReadAsNone()
    {
        testing::awaitBlocking(
            StorageService::setString(StorageService::kOnboardingSeen, u"true"_s));
        testing::awaitBlocking(StorageService::setBool(StorageService::kUserData, true));
        testing::awaitBlocking(StorageService::setString(StorageService::kFirstLaunchTs, u"12"_s));
        QVERIFY(!StorageService::hasSeenOnboarding());
        QVERIFY(!StorageService::getUserData());
        QVERIFY(!StorageService::getInt(StorageService::kFirstLaunchTs));
        QCOMPARE(StorageService::getString(StorageService::kFirstLaunchTs), u"12"_s);
    }

    void updateInUploadQueueReplacesFirstMatch()
    {
        testing::awaitBlocking(StorageService::saveUploadQueue(
            {item(u"a"_s, u"pending"_s), item(u"b"_s, u"pending"_s), item(u"a"_s, u"pending"_s)}));
        testing::awaitBlocking(
            StorageService::updateInUploadQueue(item(u"a"_s, u"upload_failed"_s)));
        const QList<QJsonObject> expected{item(u"a"_s, u"upload_failed"_s),
                                          item(u"b"_s, u"pending"_s), item(u"a"_s, u"pending"_s)};
        QCOMPARE(StorageService::getUploadQueue(), expected);
        StorageService::init(m_dir->path());
        QCOMPARE(StorageService::getUploadQueue(), expected);
    }

    void queueChangesForUnknownIdsLeaveTheFileAlone()
    {
        // Spacing that a rewrite would not reproduce.
        const QString stored = u"[ {\"id\": \"a\", \"status\": \"pending\"} ]"_s;
        testing::awaitBlocking(StorageService::setString(StorageService::kUploadQueue, stored));
        const QByteArray before = readBytes(StorageService::filePath());
        testing::awaitBlocking(StorageService::updateInUploadQueue(item(u"zzz"_s, u"completed"_s)));
        testing::awaitBlocking(
            StorageService::updateInUploadQueue(QJsonObject{{u"status"_s, u"completed"_s}}));
        testing::awaitBlocking(StorageService::removeFromUploadQueue(u"zzz"_s));
        StorageService::flush();
        QCOMPARE(readBytes(StorageService::filePath()), before);
        QCOMPARE(StorageService::getString(StorageService::kUploadQueue), stored);
    }

    void removeFromUploadQueueRemovesEveryMatch()
    {
        testing::awaitBlocking(StorageService::saveUploadQueue(
            {item(u"a"_s, u"pending"_s), item(u"b"_s, u"pending"_s), item(u"a"_s, u"failed"_s)}));
        testing::awaitBlocking(StorageService::removeFromUploadQueue(u"a"_s));
        QCOMPARE(StorageService::getUploadQueue(), QList<QJsonObject>{item(u"b"_s, u"pending"_s)});
        QCOMPARE(readStoreFile(m_dir->path()).value(u"upload_queue"_s).toString(),
                 queueText({item(u"b"_s, u"pending"_s)}));
    }

    void historyDropsRecordsOlderThanSevenDays()
    {
        const QDateTime now(QDate(2025, 3, 10), QTime(12, 0));
        const auto record = [](const QString &group, const QString &completedAt) {
            return QJsonObject{{u"groupId"_s, group}, {u"completedAt"_s, completedAt}};
        };
        const auto iso = [](const QDateTime &t) { return t.toString(Qt::ISODateWithMs); };
        const QJsonObject sixDays = record(u"six"_s, iso(now.addDays(-6)));
        const QJsonObject justOver = record(u"old"_s, iso(now.addSecs(-7 * 86400 - 1)));
        const QJsonObject exactly = record(u"edge"_s, iso(now.addSecs(-7 * 86400)));
        const QJsonObject undated = record(u"undated"_s, u"yesterday-ish"_s);
        testing::awaitBlocking(StorageService::setString(
            StorageService::kUploadHistory, queueText({justOver, sixDays, exactly, undated})));

        const QList<QJsonObject> kept{sixDays, undated};
        QCOMPARE(StorageService::getUploadHistory(now), kept);
        // Written back without being awaited; it reaches the disk all the same.
        QVERIFY(StorageService::flush());
        QCOMPARE(readStoreFile(m_dir->path()).value(u"upload_history"_s).toString(),
                 queueText(kept));
        QCOMPARE(StorageService::getUploadHistory(now), kept);

        testing::awaitBlocking(StorageService::clearUploadHistory());
        QVERIFY(!StorageService::contains(StorageService::kUploadHistory));
    }

    void clearAllRemovesExactlyTheUserBoundKeys()
    {
        QCOMPARE(StorageService::keysClearedByClearAll(),
                 (QStringList{u"access_token"_s, u"refresh_token"_s, u"user_data"_s,
                              u"ad_today_count"_s, u"ad_today_date"_s, u"ad_last_shown_ts"_s,
                              u"ad_consecutive_failures"_s, u"ad_cooldown_until"_s}));
        const QStringList allKeys{u"user_data"_s,
                                  u"upload_queue"_s,
                                  u"upload_history"_s,
                                  u"upload_quality"_s,
                                  u"onboarding_seen"_s,
                                  u"access_token"_s,
                                  u"refresh_token"_s,
                                  u"ad_today_count"_s,
                                  u"ad_today_date"_s,
                                  u"ad_last_shown_ts"_s,
                                  u"ad_consecutive_failures"_s,
                                  u"ad_cooldown_until"_s,
                                  u"pending_invite_code"_s,
                                  u"pending_invite_ts"_s,
                                  u"dl_last_seen_boot_id"_s,
                                  u"first_launch_ts"_s,
                                  u"deferred_link_processed"_s,
                                  u"sb-session"_s};
        for (const QString &key : allKeys)
            [[maybe_unused]] auto write = StorageService::setString(key, u"value of "_s + key);
        QVERIFY(StorageService::flush());

        testing::awaitBlocking(StorageService::clearAll());
        QStringList expectedLeft = allKeys;
        for (const QString &key : StorageService::keysClearedByClearAll())
            expectedLeft.removeOne(key);
        QCOMPARE(expectedLeft.size(), allKeys.size() - 8);
        for (const QString &key : allKeys) {
            QCOMPARE(StorageService::contains(key), expectedLeft.contains(key));
            if (expectedLeft.contains(key))
                QCOMPARE(StorageService::getString(key), u"value of "_s + key);
        }
        QStringList onDisk = readStoreFile(m_dir->path()).keys();
        onDisk.sort();
        expectedLeft.sort();
        QCOMPARE(onDisk, expectedLeft);
    }

    void clearAdCappingStateRemovesOnlyAdKeys()
    {
        const QStringList adKeys{u"ad_today_count"_s, u"ad_today_date"_s, u"ad_last_shown_ts"_s,
                                 u"ad_consecutive_failures"_s, u"ad_cooldown_until"_s};
        QCOMPARE(StorageService::keysClearedByClearAdCappingState(), adKeys);
        for (const QString &key : adKeys)
            [[maybe_unused]] auto write = StorageService::setInt(key, 1);
        testing::awaitBlocking(StorageService::setString(StorageService::kUserData, u"{}"_s));
        testing::awaitBlocking(StorageService::setString(StorageService::kAccessToken, u"t"_s));
        testing::awaitBlocking(StorageService::clearAdCappingState());
        QCOMPARE(readStoreFile(m_dir->path()).keys(),
                 (QStringList{u"access_token"_s, u"user_data"_s}));
    }

    void changesInOneTurnAreWrittenTogether()
    {
        auto first = StorageService::setInt(u"n"_s, 1);
        auto second = StorageService::setInt(u"n"_s, 2);
        auto third = StorageService::setString(u"s"_s, u"x"_s);
        QJsonObject onDiskWhenFirstDone;
        testing::awaitBlocking([&]() -> QCoro::Task<> {
            co_await first;
            onDiskWhenFirstDone = readStoreFile(m_dir->path());
        }());
        // The write that completed the first change already carried the later ones.
        QCOMPARE(onDiskWhenFirstDone, (QJsonObject{{u"n"_s, 2}, {u"s"_s, u"x"_s}}));
        testing::awaitBlocking(std::move(second));
        testing::awaitBlocking(std::move(third));
    }

    void unreadableFileIsKeptAsideAndReported_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("isFolder");
        QTest::newRow("truncated JSON") << QByteArray("{\"user_data\":\"{\\\"na") << false;
        QTest::newRow("JSON array") << QByteArray("[]") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("not a file") << QByteArray() << true;
    }

    void unreadableFileIsKeptAsideAndReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, isFolder);
        const QString path = StorageService::filePath();
        if (isFolder) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^\\[Storage\\] local_store\\.json could not be "
                                                u"read \\(.+\\); it was kept as "
                                                u"local_store\\.json\\.corrupt-\\d{8}-\\d{6}$"_s));
        StorageService::init(m_dir->path());
        QVERIFY(StorageService::loadError().contains(u"local_store.json.corrupt-"_s));
        QVERIFY(!StorageService::getUserData());

        const QStringList aside =
            QDir(m_dir->path()).entryList({u"local_store.json.corrupt-*"_s}, QDir::AllEntries);
        QCOMPARE(aside.size(), 1);
        const QString asidePath = QDir(m_dir->path()).filePath(aside.first());
        if (!isFolder)
            QCOMPARE(readBytes(asidePath), content);

        // New changes start a fresh file; the kept one is not touched.
        testing::awaitBlocking(StorageService::setBool(StorageService::kOnboardingSeen, true));
        QCOMPARE(readStoreFile(m_dir->path()), (QJsonObject{{u"onboarding_seen"_s, true}}));
        if (!isFolder)
            QCOMPARE(readBytes(asidePath), content);
    }

    void failedWriteReachesTheCaller()
    {
        testing::awaitBlocking(StorageService::setString(u"k"_s, u"old"_s));
        // The folder disappears under the store and a plain file takes its place.
        QVERIFY(QDir(m_dir->path()).removeRecursively());
        QFile blocker(m_dir->path());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(u"^\\[Storage\\] Saving the local store failed:"_s));
        bool thrown = false;
        try {
            testing::awaitBlocking(StorageService::setString(u"k"_s, u"new"_s));
        } catch (const StorageException &e) {
            thrown = true;
            QVERIFY(QString::fromUtf8(e.what()).startsWith(
                u"Exception: Could not save local data ("_s));
        }
        QVERIFY(thrown);
        QVERIFY(!StorageService::lastWriteError().isEmpty());
        QVERIFY(!StorageService::flush());
        // Memory keeps the value for this run.
        QCOMPARE(StorageService::getString(u"k"_s), u"new"_s);
        QFile::remove(m_dir->path());
    }

    void killedWriterLeavesOldOrNewFile()
    {
        auto *random = QRandomGenerator::global();
        int killedWhileWriting = 0;
        for (int round = 0; round < 20; ++round) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(),
                         {u"--store-writer"_s, m_dir->path()});
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            while (!writer.canReadLine())
                QVERIFY2(writer.waitForReadyRead(30000), "the writer never finished a write");
            QCOMPARE(writer.readLine(), QByteArray("ready\n"));
            QThread::msleep(random->bounded(1, 60));
            writer.kill();
            QVERIFY(writer.waitForFinished());
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            QJsonParseError error{};
            const QJsonDocument doc =
                QJsonDocument::fromJson(readBytes(StorageService::filePath()), &error);
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
            const qint64 counter = doc.object().value(u"counter"_s).toInteger();
            QVERIFY(counter >= 1);
            QCOMPARE(doc.object().value(u"payload"_s).toString(), payloadFor(counter));
            if (counter > 1)
                ++killedWhileWriting;
        }
        // The writer got past its first write in most rounds, so kills hit it mid-loop.
        QVERIFY(killedWhileWriting > 0);
        StorageService::init(m_dir->path());
        QVERIFY(StorageService::loadError().isEmpty());
    }

private:
    std::optional<QTemporaryDir> m_dir;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == u"--store-writer"_s)
        return runWriter(args.at(2));
    TestStorageService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storage_service.moc"
