#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

/// One entry of the route table.
struct RoutePage
{
    QString name;
    QUrl component;
    /// Fade with an ease-out-cubic curve; otherwise the default (linear) curve.
    bool eased = false;
    /// Properties set on the screen in addition to the route arguments (for example the notice
    /// text of a mobile-only route).
    QVariantMap properties;
};

/// The table of named routes the root object serves, in table order.
class AppPages final
{
public:
    static constexpr int kTransitionMs = 200;

    [[nodiscard]] static const QList<RoutePage> &routes();
    [[nodiscard]] static const RoutePage *find(const QString &name);

    static inline const QString kSplash = QStringLiteral("/splash");
    static inline const QString kNotFound = QStringLiteral("/notfound");
};
