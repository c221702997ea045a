#include "routes/navigator.h"

#include "routes/app_pages.h"
#include "routes/route_notifier.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNavigator, "lumivast.navigator")

Navigator::Navigator(QObject *parent)
    : QObject(parent)
{
    // The upload sheet follows the route without knowing about the navigator.
    connect(this, &Navigator::currentRouteChanged, this,
            [this] { RouteNotifier::uploadSheetRouteNotifier().setRoute(currentRoute()); });
}

Navigator &Navigator::instance()
{
    static Navigator navigator;
    return navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

Navigator::Entry Navigator::resolve(const QString &name, const QVariantMap &arguments) const
{
    if (AppPages::find(name))
        return {name, arguments, name};
    qCDebug(lcNavigator) << "[Navigator] unknown route" << name << "-> /notfound";
    return {AppPages::kNotFound, arguments, name};
}

void Navigator::push(const QString &name, const QVariantMap &arguments)
{
    m_stack.append(resolve(name, arguments));
    Q_EMIT pushed();
    Q_EMIT currentRouteChanged();
}

void Navigator::replace(const QString &name, const QVariantMap &arguments)
{
    if (m_stack.isEmpty()) {
        push(name, arguments);
        return;
    }
    m_stack.last() = resolve(name, arguments);
    Q_EMIT replacedTop();
    Q_EMIT currentRouteChanged();
}

void Navigator::replaceAll(const QString &name, const QVariantMap &arguments)
{
    m_stack = {resolve(name, arguments)};
    Q_EMIT replacedAll();
    Q_EMIT currentRouteChanged();
}

bool Navigator::pop()
{
    if (m_stack.size() <= 1)
        return false;
    m_stack.removeLast();
    Q_EMIT popped(1);
    Q_EMIT currentRouteChanged();
    return true;
}

void Navigator::popUntil(const QString &name)
{
    int count = 0;
    while (m_stack.size() > 1 && m_stack.last().requested != name) {
        m_stack.removeLast();
        ++count;
    }
    if (count == 0)
        return;
    Q_EMIT popped(count);
    Q_EMIT currentRouteChanged();
}

QString Navigator::currentRoute() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last().name;
}

QVariantMap Navigator::currentArguments() const
{
    return m_stack.isEmpty() ? QVariantMap() : m_stack.last().arguments;
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const auto &entry : m_stack)
        names.append(entry.name);
    return names;
}

QString Navigator::requestedRoute() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last().requested;
}

QStringList Navigator::requestedRouteNames() const
{
    QStringList names;
    for (const auto &entry : m_stack)
        names.append(entry.requested);
    return names;
}

QVariantMap Navigator::pageFor(int index) const
{
    if (index < 0 || index >= m_stack.size())
        return {};
    const Entry &entry = m_stack.at(index);
    const RoutePage *page = AppPages::find(entry.name);
    QVariantMap properties = page->properties;
    properties.insert(QStringLiteral("routeName"), entry.name);
    properties.insert(QStringLiteral("routeArguments"), entry.arguments);
    return {{QStringLiteral("url"), page->component},
            {QStringLiteral("eased"), page->eased},
            {QStringLiteral("properties"), properties}};
}
