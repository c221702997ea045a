#pragma once

#include <QObject>

class QQuickWindow;

/// A press anywhere outside the focused text field takes the keyboard focus away from it. The
/// press itself still reaches whatever is under it.
class FocusDismissFilter final : public QObject
{
    Q_OBJECT
public:
    explicit FocusDismissFilter(QQuickWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickWindow *m_window;
};
