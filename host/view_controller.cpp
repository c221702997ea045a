#include "view_controller.h"

#include <channels/messenger.h>
#include <engine/app_entry.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

ViewController::ViewController(const EngineProject &project, QQuickWindow *window)
    : m_project(project)
    , m_window(window)
    , m_messenger(std::make_unique<channels::Messenger>())
{}

ViewController::~ViewController()
{
    // Items made by the engine must go before the engine does; the module is unloaded last.
    if (m_window) {
        const auto children = m_window->contentItem()->childItems();
        for (auto *child : children)
            delete child;
    }
    m_engine.reset();
}

bool ViewController::load()
{
    m_appModule.setFileName(m_project.appLibraryPath);
    if (!m_appModule.load()) {
        m_error = m_appModule.errorString();
        return false;
    }
    m_entry = reinterpret_cast<void *>(m_appModule.resolve(engine::kAppEntrySymbol));
    if (!m_entry) {
        m_error = QStringLiteral("%1 has no entry point %2")
                      .arg(m_project.appLibraryPath, QLatin1String(engine::kAppEntrySymbol));
        return false;
    }
    m_engine = std::make_unique<QQmlEngine>();
    // The module's QML is compiled into it under qrc:/.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->addImportPath(m_project.dataDirectory);
    return true;
}

bool ViewController::run(
    std::function<void()> rootShown, std::function<void(const QString &, const QString &)> fatal,
    std::function<void(std::function<void(const QList<QByteArray> &)>)> watchLaterArguments)
{
    if (!m_entry)
        return false;
    engine::AppEntryContext context;
    context.engine = m_engine.get();
    context.window = m_window;
    context.messenger = m_messenger.get();
    context.arguments = m_project.entrypointArguments;
    context.rootShown = std::move(rootShown);
    context.fatal = std::move(fatal);
    context.watchLaterArguments = std::move(watchLaterArguments);
    return reinterpret_cast<engine::AppEntryFunction>(m_entry)(&context);
}
