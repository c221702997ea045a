#include "main/startup_sequence.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartup, "lumivast.startup")

QCoro::Task<> StartupSequence::run() const
{
    const QList<StartupStep> steps = m_steps; // the sequence may go away while we wait
    for (const StartupStep &step : steps) {
        qCDebug(lcStartup).noquote() << "[Startup]" << step.name;
        if (!step.awaited) {
            // Started now, finished whenever; the task frame outlives this handle.
            [[maybe_unused]] auto detached = step.run();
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
