#pragma once

#include "engine_project.h"

#include <QLibrary>
#include <QSize>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace channels {
class Messenger;
}

/// The running engine inside the main window: the QML engine, the channel messenger and the
/// loaded app module. Destroying it stops the engine.
class ViewController final
{
public:
    ViewController(const EngineProject &project, QQuickWindow *window);
    ~ViewController();
    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    /// Loads the app module and resolves its entry point. False (with `errorString`) when the
    /// module or its entry point is missing.
    [[nodiscard]] bool load();
    /// Runs the module's entry point. False when the module refused to start.
    [[nodiscard]] bool run(std::function<void()> rootShown,
                           std::function<void(const QString &, const QString &)> fatal,
                           std::function<void(std::function<void(const QList<QByteArray> &)>)>
                               watchLaterArguments = {});

    [[nodiscard]] QQmlEngine *engine() const { return m_engine.get(); }
    [[nodiscard]] channels::Messenger *messenger() const { return m_messenger.get(); }
    [[nodiscard]] const QString &errorString() const { return m_error; }

private:
    EngineProject m_project;
    QQuickWindow *m_window;
    std::unique_ptr<channels::Messenger> m_messenger;
    std::unique_ptr<QQmlEngine> m_engine;
    QLibrary m_appModule;
    void *m_entry = nullptr;
    QString m_error;
};
