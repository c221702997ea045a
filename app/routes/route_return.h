#pragma once

#include <QObject>

#include <functional>

/// Runs code once the route just pushed has been closed (popped, or the stack replaced below it),
/// as long as `context` lives: the "when that page is closed" steps of the screens that open
/// others.
class RouteReturn final
{
public:
    RouteReturn() = delete;

    /// Call right after pushing: `returned` runs once, when the stack is next shallower than now.
    static void watch(QObject *context, std::function<void()> returned);
};
