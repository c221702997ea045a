#include "main/focus_dismiss_filter.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

FocusDismissFilter::FocusDismissFilter(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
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
    if (!focused->contains(local))
        m_window->contentItem()->forceActiveFocus(Qt::MouseFocusReason);
    return false;
}
