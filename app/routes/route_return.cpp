#include "routes/route_return.h"

#include "routes/navigator.h"

#include <memory>

void RouteReturn::watch(QObject *context, std::function<void()> returned)
{
    auto &navigator = Navigator::instance();
    const int pushedDepth = navigator.depth();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&navigator, &Navigator::currentRouteChanged, context,
                                   [connection, pushedDepth, returned = std::move(returned)] {
                                       if (Navigator::instance().depth() >= pushedDepth)
                                           return;
                                       QObject::disconnect(*connection);
                                       returned();
                                   });
}
