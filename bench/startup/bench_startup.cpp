// Times exec → first frame on screen for the program and for a minimal Qt Quick peer, run
// alternately. Each child prints "first-frame <ns>" (the monotonic clock, the one QDeadlineTimer
// reads) once its first frame has been swapped; the driver takes the same clock just before it
// starts the child, then ends the child.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Candidate
{
    QString name;
    QString program;
    std::vector<double> ms;
    std::vector<double> cpuMs;
};

struct Sample
{
    double ms = 0;
    double cpuMs = 0;
};

qint64 nowNs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

/// CPU time all the threads of a process have used so far, from the scheduler's account
/// (nanoseconds, unlike the tick-rounded figures of /proc/<pid>/stat). Zero where there is none.
double cpuMsOf(qint64 pid)
{
    double ns = 0;
    const QDir tasks(u"/proc/%1/task"_qs.arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + u"/schedstat"_qs));
        if (file.open(QIODevice::ReadOnly))
            ns += file.readLine().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

/// Wall time from exec to the child's first frame and the CPU time it used up to then; none
/// (with the reason printed) on failure.
std::optional<Sample> timeOnce(const QString &program, const QProcessEnvironment &env,
                               int timeoutMs)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    const qint64 start = nowNs();
    child.start(program, {});
    std::optional<Sample> result;
    QDeadlineTimer deadline(timeoutMs);
    QByteArray pending;
    while (!result && !deadline.hasExpired() && child.state() != QProcess::NotRunning) {
        if (!child.waitForReadyRead(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            continue;
        pending += child.readAllStandardOutput();
        qsizetype eol;
        while (!result && (eol = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(eol).trimmed();
            pending.remove(0, eol + 1);
            if (line.startsWith("first-frame ")) {
                bool ok = false;
                const qint64 at = line.mid(12).toLongLong(&ok);
                if (ok)
                    result =
                        Sample{static_cast<double>(at - start) / 1e6, cpuMsOf(child.processId())};
            }
        }
    }
    if (!result)
        std::fprintf(stderr, "bench_startup: %s gave no first frame (%s)\n", qPrintable(program),
                     child.state() == QProcess::NotRunning ? "it exited" : "timed out");
    child.kill();
    child.waitForFinished(30000); // SIGKILL ends it; a loaded machine may take a while
    return result;
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double pos = q * static_cast<double>(values.size() - 1);
    const auto lo = static_cast<size_t>(pos);
    const size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (pos - static_cast<double>(lo));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Exec to first frame: the program against a minimal Qt Quick window."_qs);
    parser.addHelpOption();
    const QCommandLineOption runsOption(u"runs"_qs, u"Timed runs of each (default 30)."_qs, u"n"_qs,
                                        u"30"_qs);
    const QCommandLineOption warmupOption(
        u"warmup"_qs, u"Untimed runs of each first (default 3)."_qs, u"n"_qs, u"3"_qs);
    const QCommandLineOption programOption(u"program"_qs, u"The program to time."_qs, u"path"_qs,
                                           QStringLiteral(BENCH_PROGRAM));
    const QCommandLineOption peerOption(u"peer"_qs, u"The peer to time against."_qs, u"path"_qs,
                                        QStringLiteral(BENCH_PEER));
    const QCommandLineOption backendOption(
        u"backend"_qs, u"Backend address for the program (default: a closed local port)."_qs,
        u"url"_qs, u"http://127.0.0.1:1"_qs);
    parser.addOptions({runsOption, warmupOption, programOption, peerOption, backendOption});
    parser.process(app);

    bool ok = false;
    const int runs = parser.value(runsOption).toInt(&ok);
    if (!ok || runs < 1)
        parser.showHelp(2);
    const int warmup = parser.value(warmupOption).toInt(&ok);
    if (!ok || warmup < 0)
        parser.showHelp(2);

    Candidate program{
        QFileInfo(parser.value(programOption)).fileName(), parser.value(programOption), {}, {}};
    Candidate peer{
        QFileInfo(parser.value(peerOption)).fileName(), parser.value(peerOption), {}, {}};
    for (const Candidate *c : {&program, &peer}) {
        if (!QFileInfo(c->program).isExecutable()) {
            std::fprintf(stderr, "bench_startup: %s is not an executable\n",
                         qPrintable(c->program));
            return 2;
        }
    }

    // A data folder of its own, kept across runs: a signed-out user who has started it before.
    QTemporaryDir dataHome;
    if (!dataHome.isValid()) {
        std::fprintf(stderr, "bench_startup: no temporary folder\n");
        return 2;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LUMIVAST_FIRST_FRAME_REPORT"_qs, u"1"_qs);
    env.insert(u"LUMIVAST_DATA_HOME"_qs, dataHome.path());
    env.insert(u"LUMIVAST_BACKEND_URL"_qs, parser.value(backendOption));

    constexpr int kTimeoutMs = 30'000;
    for (int i = 0; i < warmup; ++i) {
        for (const Candidate *c : {&program, &peer}) {
            if (!timeOnce(c->program, env, kTimeoutMs))
                return 1;
        }
    }
    // ABBA order, so a slow drift of the machine weighs on both alike.
    for (int i = 0; i < runs; ++i) {
        Candidate *first = i % 2 == 0 ? &program : &peer;
        Candidate *second = i % 2 == 0 ? &peer : &program;
        for (Candidate *c : {first, second}) {
            const std::optional<Sample> sample = timeOnce(c->program, env, kTimeoutMs);
            if (!sample)
                return 1;
            c->ms.push_back(sample->ms);
            c->cpuMs.push_back(sample->cpuMs);
        }
    }

    std::printf("exec -> first frame on screen, %d runs each after %d warm-up, ms\n", runs, warmup);
    const auto table = [&](const char *title, std::vector<double> Candidate::*series) {
        std::printf("%-16s %8s %8s %8s %8s %8s\n", title, "min", "p25", "median", "p75", "max");
        for (const Candidate *c : {&program, &peer}) {
            const std::vector<double> &v = c->*series;
            std::printf("  %-14s %8.1f %8.1f %8.1f %8.1f %8.1f\n", qPrintable(c->name),
                        quantile(v, 0.0), quantile(v, 0.25), quantile(v, 0.5), quantile(v, 0.75),
                        quantile(v, 1.0));
        }
        std::printf("  ratio of medians %s/%s: %.2f\n", qPrintable(program.name),
                    qPrintable(peer.name),
                    quantile(program.*series, 0.5) / quantile(peer.*series, 0.5));
    };
    table("wall", &Candidate::ms);
    table("CPU, all threads", &Candidate::cpuMs);
    return 0;
}
