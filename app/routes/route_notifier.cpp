#include "routes/route_notifier.h"

RouteNotifier &RouteNotifier::uploadSheetRouteNotifier()
{
    static RouteNotifier notifier;
    return notifier;
}

RouteNotifier *RouteNotifier::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&uploadSheetRouteNotifier(), QQmlEngine::CppOwnership);
    return &uploadSheetRouteNotifier();
}

void RouteNotifier::setRoute(const QString &route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}
