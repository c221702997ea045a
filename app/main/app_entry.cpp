// The app module's entry point, called by the host once its window and engine exist.
#include "main/app_runtime.h"
#include "main/app_startup.h"
#include "main/auth_state_listener.h"
#include "main/focus_dismiss_filter.h"
#include "routes/app_pages.h"
#include "services/media_image_provider.h"
#include "theme/theme_assets.h"

#include <engine/app_entry.h>

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace {

const QUrl kRootUrl(QStringLiteral("qrc:/Lumivast/main/LumivastApp.qml"));

/// The root object and the first page, compiled on the QML loader thread while the start-up
/// steps run instead of after them. Compiling runs no QML: nothing of either exists before the
/// steps are done.
struct Preloaded
{
    QPointer<QQmlComponent> root;
    QPointer<QQmlComponent> firstPage;
};

Preloaded preload(QQmlEngine *engine)
{
    const auto compile = [engine](const QUrl &url) {
        return QPointer<QQmlComponent>(
            new QQmlComponent(engine, url, QQmlComponent::Asynchronous, engine));
    };
    return {compile(kRootUrl), compile(AppPages::find(AppPages::kSplash)->component)};
}

QCoro::Task<> compiled(QPointer<QQmlComponent> component)
{
    while (component && component->isLoading()) {
        auto statusChanged = qCoro(component.data(), &QQmlComponent::statusChanged);
        co_await statusChanged;
    }
}

/// Creates the root object in the window; false (with the reason) when it cannot be built.
bool showRoot(const engine::AppEntryContext &context, QQmlComponent &component, QString *error)
{
    std::unique_ptr<QObject> object(component.create());
    auto *root = qobject_cast<QQuickItem *>(object.get());
    if (!root) {
        *error = component.errorString();
        return false;
    }
    object.release();
    QQuickItem *content = context.window->contentItem();
    root->setParentItem(content);
    root->setParent(content);
    root->setSize(content->size());
    QObject::connect(content, &QQuickItem::widthChanged, root,
                     [root, content] { root->setWidth(content->width()); });
    QObject::connect(content, &QQuickItem::heightChanged, root,
                     [root, content] { root->setHeight(content->height()); });
    new FocusDismissFilter(context.window);
    new AuthStateListener(root);
    return true;
}

QCoro::Task<> start(engine::AppEntryContext context, Preloaded preloaded)
{
    try {
        co_await StartupSequence(startupSteps(StartupHooks::defaults())).run();
    } catch (const StartupError &e) {
        qCCritical(lcStartup).noquote() << "[Startup] step failed:" << e.step() << "-" << e.what();
        context.fatal(QStringLiteral("Lumivast"),
                      QStringLiteral("Lumivast could not start (%1): %2")
                          .arg(e.step(), QString::fromUtf8(e.what())));
        co_return;
    }
    auto rootCompiled = compiled(preloaded.root);
    co_await rootCompiled;
    auto pageCompiled = compiled(preloaded.firstPage);
    co_await pageCompiled;
    if (!preloaded.root)
        co_return; // the host closed the engine meanwhile
    QString error;
    const bool shown = showRoot(context, *preloaded.root, &error);
    // The page's compiled form stays in the engine's cache for as long as the stack uses it.
    delete preloaded.firstPage;
    delete preloaded.root;
    if (!shown) {
        qCCritical(lcStartup).noquote() << "[Startup] root object failed:" << error;
        context.fatal(QStringLiteral("Lumivast"),
                      QStringLiteral("Lumivast could not show its window: %1").arg(error));
        co_return;
    }
    if (context.rootShown)
        context.rootShown();
}

} // namespace

extern "C" Q_DECL_EXPORT bool lumivast_app_main(const engine::AppEntryContext *context)
{
    if (!context || !context->engine || !context->window)
        return false;
    // The first frame's text needs them; registering takes a while and touches no UI.
    ThemeAssets::startLoadingFonts();
    // One dark look whatever the system says; the Basic style takes our palette as given.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // Before the engine loads anything: every picture goes through the one cache.
    MediaImageProvider::install(context->engine);
    AppRuntime::set(context->engine, context->window, context->messenger, context->arguments);
    AppRuntime::setLaterArgumentsWatch(context->watchLaterArguments);
    [[maybe_unused]] auto running = start(*context, preload(context->engine));
    return true;
}
