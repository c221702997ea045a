#include "engine_project.h"
#include "host_window.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestHostWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowStaysHiddenUntilTheFirstFrame()
    {
        HostWindow host(EngineProject::fromDataDirectory(QStringLiteral(PROBE_DATA_DIR)));
        QVERIFY2(host.open(u"lumivast"_qs, {10, 10}, {1280, 720}), qPrintable(host.errorString()));
        QQuickWindow *window = host.window();
        QCOMPARE(window->title(), u"lumivast"_qs);
        QCOMPARE(window->geometry().size(), QSize(1280, 720));
        QCOMPARE(window->position(), QPoint(10, 10));
        // Shown only to let Qt draw; transparent until a frame exists.
        QVERIFY(!host.isRevealed());
        QVERIFY(!window->isVisible() || window->opacity() == 0.0);

        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        QSignalSpy revealed(&host, &HostWindow::revealed);
        QVERIFY(revealed.wait(10000));
        QVERIFY(frames.count() >= 1);
        QVERIFY(window->isVisible());
        QCOMPARE(window->opacity(), 1.0);
    }

    void missingAppModuleFailsToOpen()
    {
        QTemporaryDir empty;
        HostWindow host(EngineProject::fromDataDirectory(empty.path()));
        QVERIFY(!host.open(u"lumivast"_qs, {10, 10}, {1280, 720}));
        QVERIFY(!host.errorString().isEmpty());
        QVERIFY(!host.window());
    }

    void entrypointArgumentsAreUtf8AfterTheProgramPath()
    {
        const QStringList argv{u"/opt/lumivast"_qs, u"--flag"_qs, u"Été ✓ 写真"_qs, QString(),
                               u"two words"_qs};
        const auto utf8 = entrypointArgumentsFrom(argv);
        QCOMPARE(utf8.size(), 4);
        QCOMPARE(utf8.at(1), QByteArray("\xc3\x89t\xc3\xa9 \xe2\x9c\x93 \xe5\x86\x99\xe7\x9c\x9f"));
        QCOMPARE(utf8.at(2), QByteArray(""));
        QVERIFY(entrypointArgumentsFrom({u"/opt/lumivast"_qs}).isEmpty());
        // An unpaired surrogate cannot be converted strictly: the argument becomes empty.
        const QString broken = QString(QChar(0xD800)) + u"x"_qs;
        QCOMPARE(entrypointArgumentsFrom({u"p"_qs, broken}).value(0), QByteArray(""));
    }

    void programPassesArgumentsIntactAndExitsCleanly()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(u"report.json"_qs);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LUMIVAST_PROBE_OUT"_qs, out);
        program.setProcessEnvironment(env);
        const QStringList arguments{u"--open"_qs, u"C:\\Fotos\\Été ✓"_qs, u""_qs, u"a b"_qs};
        program.start(QStringLiteral(PROBE_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
        QStringList received;
        for (const auto &hex : report.value(u"argumentsHex"_qs).toArray())
            received.append(QString::fromUtf8(QByteArray::fromHex(hex.toString().toLatin1())));
        QCOMPARE(received, arguments);
        QCOMPARE(report.value(u"visibleAtEntry"_qs).toBool(), false);
        QCOMPARE(report.value(u"hasMessenger"_qs).toBool(), true);
        QCOMPARE(report.value(u"visibleAfterFrame"_qs).toBool(), true);
        QCOMPARE(report.value(u"opacityAfterFrame"_qs).toDouble(), 1.0);
    }

    void laterArgumentsWaitUntilTheAppModuleAsks()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(u"later.jsonl"_qs);
        qputenv("LUMIVAST_PROBE_LATER_OUT", out.toUtf8());
        qputenv("LUMIVAST_PROBE_WATCH_LATE", "1");
        HostWindow host(EngineProject::fromDataDirectory(QStringLiteral(PROBE_DATA_DIR)));
        QVERIFY(host.open(u"lumivast"_qs, {10, 10}, {640, 480}));
        host.receiveLaterArguments({"lumivast://join?invite=1"});
        host.receiveLaterArguments({"--b", "c"});
        qunsetenv("LUMIVAST_PROBE_LATER_OUT");
        qunsetenv("LUMIVAST_PROBE_WATCH_LATE");

        const auto lines = [&out] {
            QFile file(out);
            QList<QByteArray> lines;
            if (file.open(QIODevice::ReadOnly))
                lines = file.readAll().trimmed().split('\n');
            return lines;
        };
        QTRY_COMPARE_WITH_TIMEOUT(lines().size(), 3, 10000); // "ready" and both, in order
        QStringList handed;
        for (const QByteArray &line : lines()) {
            const QJsonArray hex =
                QJsonDocument::fromJson(line).object()[u"argumentsHex"_qs].toArray();
            QStringList arguments;
            for (const auto &argument : hex)
                arguments.append(
                    QString::fromUtf8(QByteArray::fromHex(argument.toString().toLatin1())));
            if (!arguments.isEmpty())
                handed.append(arguments.join(u'|'));
        }
        QCOMPARE(handed, (QStringList{u"lumivast://join?invite=1"_qs, u"--b|c"_qs}));
    }

    void programWithoutItsAppModuleExitsWithOne()
    {
        QProcess program;
        program.start(QStringLiteral(PROBE_PROGRAM_WITHOUT_MODULE), {});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.readAllStandardError().contains("could not"));
    }
};

QTEST_MAIN(TestHostWindow)
#include "tst_host_window.moc"
