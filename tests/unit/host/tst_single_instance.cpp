#include "platform/single_instance.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace Qt::Literals::StringLiterals;
using platform::SingleInstance;

namespace {

QList<QJsonObject> readLines(const QString &path)
{
    QFile file(path);
    QList<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

QStringList argumentsOf(const QJsonObject &line)
{
    QStringList arguments;
    for (const auto &hex : line.value(u"argumentsHex"_s).toArray())
        arguments.append(QString::fromUtf8(QByteArray::fromHex(hex.toString().toLatin1())));
    return arguments;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

    // The data folder and the private runtime folder the programs share, and where the probe
    // app module of the running one writes what it was handed.
    QTemporaryDir m_dir;
    QString m_dataFolder;
    QString m_later;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LUMIVAST_DATA_HOME"_s, m_dataFolder);
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"run"_s));
        env.insert(u"LUMIVAST_PROBE_LATER_OUT"_s, m_later);
        return env;
    }

    void startRunning(QProcess &program, const QStringList &arguments = {})
    {
        QFile::remove(m_later);
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(PROBE_PROGRAM), arguments);
        QVERIFY(program.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!readLines(m_later).isEmpty(), 20000);
        const QJsonObject ready = readLines(m_later).first();
        QCOMPARE(ready.value(u"ready"_s).toBool(), true);
        QCOMPARE(ready.value(u"minimized"_s).toBool(), true); // the probe minimises it
    }

    // A later start: it must hand over and end with 0 without a window of its own.
    void startAgain(const QStringList &arguments)
    {
        QProcess second;
        QProcessEnvironment env = environment();
        env.remove(u"LUMIVAST_PROBE_LATER_OUT"_s);
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(PROBE_PROGRAM), arguments);
        QVERIFY2(second.waitForFinished(20000), "the second start kept running");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

    static void stop(QProcess &program)
    {
        program.kill();
        program.waitForFinished(10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(u"run"_s));
        QFile::setPermissions(m_dir.filePath(u"run"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_dataFolder = m_dir.filePath(u"data"_s);
        m_later = m_dir.filePath(u"later.jsonl"_s);
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath(u"run"_s).toUtf8());
    }

    void secondStartHandsItsArgumentsToTheFirstAndExitsZero()
    {
        QProcess first;
        startRunning(first, {u"lumivast://join?invite=00000001"_s});

        startAgain({u"lumivast://join?invite=12345678"_s});
        QTRY_COMPARE_WITH_TIMEOUT(readLines(m_later).size(), 2, 10000);
        const QJsonObject handed = readLines(m_later).at(1);
        QCOMPARE(argumentsOf(handed), QStringList{u"lumivast://join?invite=12345678"_s});
        QCOMPARE(handed.value(u"minimized"_s).toBool(), false); // brought back to the front

        // Arguments arrive intact and in order, whatever they hold.
        const QStringList several{u"--flag"_s, u"https://lumivast.app/join?invite=Été ✓"_s, u""_s,
                                  u"a b"_s};
        startAgain(several);
        QTRY_COMPARE_WITH_TIMEOUT(readLines(m_later).size(), 3, 10000);
        QCOMPARE(argumentsOf(readLines(m_later).at(2)), several);
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    void socketLeftByAKilledInstanceIsTakenOver()
    {
        QProcess first;
        startRunning(first);
        const QString socket = SingleInstance::serverNameFor(m_dataFolder);
        QVERIFY2(QFile::exists(socket), qPrintable(socket));
        // Owner only: nobody else may hand this program arguments.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(socket) & others, QFile::Permissions());
        stop(first);
        QVERIFY(QFile::exists(socket)); // left behind

        QProcess next;
        startRunning(next);
        QCOMPARE(next.state(), QProcess::Running);
        startAgain({u"lumivast://join?invite=87654321"_s});
        QTRY_COMPARE_WITH_TIMEOUT(readLines(m_later).size(), 2, 10000);
        QCOMPARE(argumentsOf(readLines(m_later).at(1)),
                 QStringList{u"lumivast://join?invite=87654321"_s});
        stop(next);
    }

    void eachDataFolderHasItsOwnInstance()
    {
        QVERIFY(SingleInstance::serverNameFor(u"/a/one"_s) !=
                SingleInstance::serverNameFor(u"/a/two"_s));
        QCOMPARE(SingleInstance::serverNameFor(u"/a/one/"_s),
                 SingleInstance::serverNameFor(u"/a/one"_s));
    }

    void malformedHandOversAreRefused_data()
    {
        QTest::addColumn<QByteArray>("message");
        auto framed = [](const QByteArray &body) {
            QByteArray bytes;
            QDataStream(&bytes, QIODevice::WriteOnly) << quint32(body.size());
            return bytes + body;
        };
        QByteArray hugeCount;
        QDataStream(&hugeCount, QIODevice::WriteOnly) << quint32(0xFFFFFFFF);
        QByteArray overlong;
        QDataStream(&overlong, QIODevice::WriteOnly) << quint32(1) << quint32(1000) << quint32(7);
        QByteArray trailing;
        QDataStream(&trailing, QIODevice::WriteOnly) << quint32(0) << quint32(7);
        QTest::newRow("announced size over the limit")
            << framed({}).replace(0, 4, QByteArray("\x7f\0\0\0", 4));
        QTest::newRow("argument count beyond the bytes") << framed(hugeCount);
        QTest::newRow("argument longer than the message") << framed(overlong);
        QTest::newRow("bytes after the last argument") << framed(trailing);
    }
    void malformedHandOversAreRefused()
    {
        QFETCH(QByteArray, message);
        SingleInstance running(SingleInstance::serverNameFor(m_dir.filePath(u"in-process"_s)));
        QCOMPARE(running.claim({}), SingleInstance::Outcome::Primary);
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);

        QLocalSocket client;
        client.connectToServer(running.serverName());
        QVERIFY(client.waitForConnected(5000));
        client.write(message);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(received.count(), 0);
        QVERIFY(!client.readAll().endsWith('K')); // never acknowledged

        // The running instance still takes a well-formed hand-over afterwards.
        SingleInstance later(running.serverName());
        QList<QByteArray> arguments{"lumivast://join?invite=1"};
        bool handedOver = false;
        // The hand-over blocks; the running side needs the event loop, so it runs in a thread.
        std::thread newcomer([&] {
            handedOver = later.claim(arguments, 5000) == SingleInstance::Outcome::HandedOver;
        });
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
        newcomer.join();
        QVERIFY(handedOver);
        QCOMPARE(received.at(0).at(0).value<QList<QByteArray>>(), arguments);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
