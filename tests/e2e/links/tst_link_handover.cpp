#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestLinkHandover : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LUMIVAST_DATA_HOME"_s, m_dir.filePath(u"data"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"run"_s));
        return env;
    }

    // The running program's local store, as it wrote it.
    QJsonObject store() const
    {
        QFile file(m_dir.filePath(u"data/local_store.json"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QString pendingCode() const { return store().value(u"pending_invite_code"_s).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(u"run"_s));
        QFile::setPermissions(m_dir.filePath(u"run"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void inviteLinkOfALaterStartReachesTheRunningProgram()
    {
        // Started by an invite link with nobody listening yet: the code waits, stored.
        QProcess first;
        first.setProcessEnvironment(environment());
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(QStringLiteral(LUMIVAST_PROGRAM), {u"lumivast://join?invite=11112222"_s});
        QVERIFY(first.waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(pendingCode(), u"11112222"_s, 60000);
        QTRY_VERIFY(store().value(u"pending_invite_ts"_s).toDouble() > 0);

        // A second start hands its link over and ends at once with 0.
        for (const QString &link : {u"lumivast://join?invite=33334444"_s,
                                    u"https://lumivast.app/join?invite=55556666"_s}) {
            QProcess second;
            second.setProcessEnvironment(environment());
            second.start(QStringLiteral(LUMIVAST_PROGRAM), {link});
            QVERIFY2(second.waitForFinished(30000), "the second start kept running");
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(pendingCode(), link.right(8), 30000);
        }
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        if (!first.waitForFinished(10000)) {
            first.kill();
            first.waitForFinished(10000);
        }
    }
};

QTEST_GUILESS_MAIN(TestLinkHandover)
#include "tst_link_handover.moc"
