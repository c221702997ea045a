#pragma once

#include <QObject>
#include <QQmlEngine>

/// The current route name, for the upload sheet that follows the navigation.
class RouteNotifier final : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UploadSheetRouteNotifier)
    QML_SINGLETON
    Q_PROPERTY(QString route READ route NOTIFY routeChanged)

public:
    [[nodiscard]] static RouteNotifier &uploadSheetRouteNotifier();
    static RouteNotifier *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const QString &route() const { return m_route; }
    void setRoute(const QString &route);

Q_SIGNALS:
    void routeChanged();

private:
    using QObject::QObject;
    QString m_route;
};
