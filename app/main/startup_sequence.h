#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <stdexcept>

/// One step of the app's start-up.
struct StartupStep
{
    QString name;
    std::function<QCoro::Task<>()> run;
    /// A step that is not awaited is started and left running; its failures are its own. The
    /// sequence keeps a copy of `run` until that task ends, so `run` may capture.
    bool awaited = true;
};

/// An awaited step failed; start-up cannot go on.
class StartupError : public std::runtime_error
{
public:
    StartupError(QString step, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_step(std::move(step))
    {}
    [[nodiscard]] const QString &step() const { return m_step; }

private:
    QString m_step;
};

/// Runs the start-up steps once, in order, each waiting for the one before it.
class StartupSequence final
{
public:
    explicit StartupSequence(QList<StartupStep> steps)
        : m_steps(std::move(steps))
    {}

    [[nodiscard]] const QList<StartupStep> &steps() const { return m_steps; }

    /// Throws StartupError naming the first awaited step that failed.
    [[nodiscard]] QCoro::Task<> run() const;

private:
    QList<StartupStep> m_steps;
};
