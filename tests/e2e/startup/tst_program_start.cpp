/*
 * Starts the built program as a child process and judges it from outside, by what it prints. The
 * test first makes a temporary directory for the child's data and runtime files, then passes those
 * paths and the logging rules through the environment. It polls both output streams until the
 * first frame and the splash's update check are reported, and only then checks the order of the
 * startup lines gathered so far.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestProgramStart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(u"run"_s));
        // The XDG runtime directory has to be accessible to its owner alone; Qt warns about wider
        // permissions.
        QFile::setPermissions(m_dir.filePath(u"run"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void runsItsStepsInOrderThenShowsTheSplash()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LUMIVAST_DATA_HOME"_s, m_dir.filePath(u"data"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"run"_s));
        // A closed port: the splash's update check fails at once and says so.
        env.insert(u"LUMIVAST_BACKEND_URL"_s, u"http://127.0.0.1:1"_s);
        env.insert(u"LUMIVAST_FIRST_FRAME_REPORT"_s, u"1"_s);
        env.insert(u"QT_LOGGING_RULES"_s,
                   u"lumivast.startup.debug=true;lumivast.splash.debug=true"_s);

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(LUMIVAST_PROGRAM), {});
        QVERIFY(program.waitForStarted(10000));
        QByteArray out;
        QByteArray err;
        // Each read returns only new bytes, so they are appended: a marker split across two reads
        // is still found. The waits below call this on every poll.
        const auto read = [&] {
            out += program.readAllStandardOutput();
            err += program.readAllStandardError();
        };

        // The window turns visible on its first frame with the app's content.
        QTRY_VERIFY_WITH_TIMEOUT((read(), out.contains("first-frame ")), 60000);
        // The root's first page is live: its controller starts the update check after its two
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT((read(), err.contains("[Splash] Update check start")), 30000);
        QCOMPARE(program.state(), QProcess::Running);

        // Each search starts at the previous match, so a step printed too early counts as missing:
        // "local store" before "backend client" gives -1. The newline rejects longer step names.
        qsizetype at = 0;
        for (const char *step :
             {"binding", "package info", "push messaging", "backend client", "local store",
              "deep links", "upload queue", "client context", "image cache"}) {
            const qsizetype next = err.indexOf("[Startup] " + QByteArray(step) + '\n', at);
            QVERIFY2(next >= 0, qPrintable(u"step \"%1\" missing or out of order in:\n%2"_s.arg(
                                    QLatin1String(step), QString::fromUtf8(err))));
            at = next;
        }
        QVERIFY(err.indexOf("[Splash] Update check start") > at);
        QVERIFY2(!err.contains("[Startup] step failed") && !err.contains("root object failed"),
                 err.constData());

        // An assertion that fails earlier skips this; QProcess's destructor then kills the child.
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(10000);
        }
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "tst_program_start.moc"
