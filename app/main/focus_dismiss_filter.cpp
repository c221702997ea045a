#include "main/focus_dismiss_filter.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

FocusDismissFilter::FocusDismissFilter(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    // On the application, which sees every event before any filter on the window does: Qt Quick
    // Controls' overlay filters the window's presses and keeps them, and it is created later.
    QCoreApplication::instance()->installEventFilter(this);
}

bool FocusDismissFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::MouseButtonPress)
        return false;
    QQuickItem *focused = m_window->activeFocusItem();
    if (!focused || (!focused->inherits("QQuickTextInput") && !focused->inherits("QQuickTextEdit")))
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    const QPointF local = focused->mapFromScene(press->scenePosition());
    // Clearing the field's own focus (not focusing the root scope, which would hand active focus
    // straight back to the scope's focused child).
    if (!focused->contains(local))
        focused->setFocus(false, Qt::MouseFocusReason);
    return false;
}
