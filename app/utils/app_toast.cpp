/*
 * Keeps the list of live toasts as a model, newest in row 0. The static calls go through show(),
 * which adds a row and starts a timer of its own for it. That timer serves twice: its first
 * timeout marks the toast as closing, the second removes the row. dismiss() enters the same path
 * early. Rows change only on the thread the model lives in, and toasts are tracked by id because
 * their rows shift.
 */
#include "utils/app_toast.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

AppToast &AppToast::instance()
{
    // Never destroyed: toasts may be raised until the very end, and its timers must not outlive
    // the event loop's teardown order.
    static AppToast *toast = new AppToast;
    return *toast;
}

AppToast *AppToast::create(QQmlEngine *, QJSEngine *)
{
    // The engine would otherwise be free to delete an object that C++ code keeps using.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

AppToast::AppToast()
{
    // The first call may come from a worker thread, whose event loop may end or never run; timers
    // and queued calls need the application's thread. Moving works here because the object has no
    // parent and is still in the thread that creates it.
    if (auto *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

void AppToast::success(const QString &message, const QString &title)
{
    instance().show(Success, message, title);
}

void AppToast::error(const QString &message, const QString &title)
{
    instance().show(Error, message, title);
}

void AppToast::info(const QString &message, const QString &title)
{
    instance().show(Info, message, title);
}

void AppToast::warning(const QString &message, const QString &title)
{
    instance().show(Warning, message, title);
}

int AppToast::show(Kind kind, const QString &message, const QString &title)
{
    // The model and its timers may be touched only from their own thread. The lambda copies its
    // arguments, since the caller's strings may be gone when it runs.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, kind, message, title] { show(kind, message, title); },
            Qt::QueuedConnection);
        return -1;
    }
    const int id = m_nextId++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // Captures the id, not the row: each newer toast is put in front and moves this one down by
    // one.
    connect(timer, &QTimer::timeout, this, [this, id] {
        const int row = rowOf(id);
        if (row < 0)
            return;
        if (m_toasts[row].closing)
            remove(id);
        else
            beginClosing(row);
    });
    // The begin and end calls must enclose the change to the list, or attached views lose track of
    // the rows.
    beginInsertRows({}, 0, 0);
    m_toasts.prepend({id, kind, title, message, false, timer});
    endInsertRows();
    Q_EMIT countChanged();
    timer->start(kLifetimeMs);
    return id;
}

void AppToast::dismiss(int toastId)
{
    const int row = rowOf(toastId);
    if (row >= 0 && !m_toasts[row].closing)
        beginClosing(row);
}

void AppToast::beginClosing(int row)
{
    Toast &toast = m_toasts[row];
    toast.closing = true;
    // Restarting the timer drops what is left of the lifetime: a toast dismissed after 1000 ms
    // goes at about 1300 ms, not 3300 ms.
    toast.timer->start(kTransitionMs);
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {ClosingRole});
}

void AppToast::remove(int toastId)
{
    const int row = rowOf(toastId);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    // Taken out by value, so the timer pointer is still at hand after the row is gone.
    Toast toast = m_toasts.takeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
    // This can run inside the timer's own timeout signal, so the timer is deleted later from the
    // event loop, not at once.
    toast.timer->deleteLater();
}

int AppToast::rowOf(int toastId) const
{
    for (int row = 0; row < m_toasts.size(); ++row) {
        if (m_toasts[row].id == toastId)
            return row;
    }
    return -1;
}

int AppToast::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_toasts.size());
}

QVariant AppToast::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes, rows outside the list and indexes with a parent, so the access
    // below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Toast &toast = m_toasts[index.row()];
    switch (role) {
    case ToastIdRole:
        return toast.id;
    case KindRole:
        return int(toast.kind);
    case TitleRole:
        return toast.title;
    case MessageRole:
    case Qt::DisplayRole:
        return toast.message;
    case ClosingRole:
        return toast.closing;
    default:
        return {};
    }
}

QHash<int, QByteArray> AppToast::roleNames() const
{
    return {{ToastIdRole, "toastId"},
            {KindRole, "kind"},
            {TitleRole, "title"},
            {MessageRole, "message"},
            {ClosingRole, "closing"}};
}
