#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

/// The root route stack. C++ owns it; the root object's StackView renders it by following the
/// signals. Every route name passes through the route table: an unknown name opens "/notfound".
class Navigator final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY currentRouteChanged)
    Q_PROPERTY(QVariantMap currentArguments READ currentArguments NOTIFY currentRouteChanged)
    Q_PROPERTY(QString requestedRoute READ requestedRoute NOTIFY currentRouteChanged)
    Q_PROPERTY(int depth READ depth NOTIFY currentRouteChanged)

public:
    struct Entry
    {
        QString name;
        QVariantMap arguments;
        /// The name the caller asked for; differs from `name` only for "/notfound".
        QString requested;
    };

    [[nodiscard]] static Navigator &instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void push(const QString &name, const QVariantMap &arguments = {});
    /// Replaces the top route.
    Q_INVOKABLE void replace(const QString &name, const QVariantMap &arguments = {});
    /// Replaces the whole stack with one route.
    Q_INVOKABLE void replaceAll(const QString &name, const QVariantMap &arguments = {});
    /// Removes the top route; never removes the last one.
    Q_INVOKABLE bool pop();
    /// Pops until `name` is on top (or one route is left).
    Q_INVOKABLE void popUntil(const QString &name);

    [[nodiscard]] QString currentRoute() const;
    [[nodiscard]] QVariantMap currentArguments() const;
    [[nodiscard]] int depth() const { return int(m_stack.size()); }
    [[nodiscard]] QStringList routeNames() const;
    /// The top route as asked for: screens still missing from the table show "/notfound" but
    /// keep their own name here, so route rules work before their screen exists.
    [[nodiscard]] QString requestedRoute() const;
    [[nodiscard]] QStringList requestedRouteNames() const;

    /// Data the view needs to build a page: url, eased, properties (route args merged in).
    Q_INVOKABLE QVariantMap pageFor(int index) const;

Q_SIGNALS:
    void currentRouteChanged();
    /// The view mirrors these: `pageFor(depth - 1)` describes a pushed page.
    void pushed();
    void replacedTop();
    void replacedAll();
    void popped(int count);

private:
    explicit Navigator(QObject *parent = nullptr);
    Entry resolve(const QString &name, const QVariantMap &arguments) const;

    QList<Entry> m_stack;
};
