#include "main/startup_sequence.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartup, "lumivast.startup")

namespace {

// A coroutine lambda reads its captures from the closure object whenever it resumes, and the
// closure lives in the std::function that made the task. This frame owns a copy of that function
// until the step's task ends, so the sequence (and whoever built the steps) may go away meanwhile.
QCoro::Task<> runDetached(std::function<QCoro::Task<>()> run)
{
    co_await run();
}

} // namespace

QCoro::Task<> StartupSequence::run() const
{
    const QList<StartupStep> steps = m_steps; // the sequence may go away while we wait
    for (const StartupStep &step : steps) {
        qCDebug(lcStartup).noquote() << "[Startup]" << step.name;
        if (!step.awaited) {
            // Started now, finished whenever; the task frame outlives this handle.
            [[maybe_unused]] auto detached = runDetached(step.run);
            continue;
        }
        try {
            co_await step.run();
        } catch (const StartupError &) {
            throw;
        } catch (const std::exception &e) {
            throw StartupError(step.name, QString::fromUtf8(e.what()));
        }
    }
}
