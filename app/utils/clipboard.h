#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

/// The system clipboard for screens: copy a text and know whether it arrived.
class Clipboard final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    [[nodiscard]] static Clipboard &instance();
    static Clipboard *create(QQmlEngine *, QJSEngine *);

    /// Puts `text` on the clipboard; false when the clipboard does not hold it afterwards: another
    /// program can hold it (Windows) or the display refuse the selection, and Qt then only warns.
    Q_INVOKABLE static bool setText(const QString &text);
    [[nodiscard]] Q_INVOKABLE static QString text();

private:
    Clipboard() = default;
};
