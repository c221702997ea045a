#include "routes/app_pages.h"

namespace {

QUrl view(const char *path)
{
    return QUrl(QStringLiteral("qrc:/Lumivast/views/") + QLatin1String(path));
}

QList<RoutePage> buildRoutes()
{
    // Screens join this table as they are built; a name missing here opens "/notfound".
    return {
        {AppPages::kSplash, view("desktop/DesktopSplashView.qml"), false, {}},
        {AppPages::kNotFound, view("desktop/DesktopSplashView.qml"), false, {}},
    };
}

} // namespace

const QList<RoutePage> &AppPages::routes()
{
    static const QList<RoutePage> table = buildRoutes();
    return table;
}

const RoutePage *AppPages::find(const QString &name)
{
    for (const auto &page : routes()) {
        if (page.name == name)
            return &page;
    }
    return nullptr;
}
