#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>

class QTimer;

/// Transient notices of four kinds, shown at the top right over every screen. Any code may call
/// the static operations; the overlay in the root object shows this model. Each toast closes by
/// itself after `kLifetimeMs`, then stays `kTransitionMs` in the model with `closing` set so the
/// overlay can animate it out.
class AppToast final : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Kind
    {
        Success,
        Error,
        Info,
        Warning
    };
    Q_ENUM(Kind)

    enum Role
    {
        ToastIdRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        MessageRole,
        ClosingRole
    };

    static constexpr int kLifetimeMs = 3000;
    static constexpr int kTransitionMs = 300;

    [[nodiscard]] static AppToast &instance();
    static AppToast *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE static void success(const QString &message, const QString &title = {});
    Q_INVOKABLE static void error(const QString &message, const QString &title = {});
    Q_INVOKABLE static void info(const QString &message, const QString &title = {});
    Q_INVOKABLE static void warning(const QString &message, const QString &title = {});

    /// Adds a toast on top of the others and returns its id. From another thread the toast is
    /// queued to this object's thread and the id is -1.
    int show(Kind kind, const QString &message, const QString &title = {});
    /// Starts closing the toast early (the × or a swipe); unknown or closing ids are ignored.
    Q_INVOKABLE void dismiss(int toastId);

    /// Live toasts, including those animating out.
    [[nodiscard]] int count() const { return int(m_toasts.size()); }
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    struct Toast
    {
        int id = 0;
        Kind kind = Info;
        QString title;
        QString message;
        bool closing = false;
        QTimer *timer = nullptr;
    };

    AppToast();
    [[nodiscard]] int rowOf(int toastId) const;
    void beginClosing(int row);
    void remove(int toastId);

    QList<Toast> m_toasts;
    int m_nextId = 1;
};
