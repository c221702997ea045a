/*
 * Copies text to the system clipboard and reads it back, through a singleton that is never
 * destroyed.
 */
#include "utils/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

Clipboard &Clipboard::instance()
{
    static Clipboard *clipboard = new Clipboard;
    return *clipboard;
}

Clipboard *Clipboard::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

bool Clipboard::setText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    // QClipboard::setText() returns nothing, so success is judged by reading the text back.
    return clipboard->text() == text;
}

QString Clipboard::text()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Without a clipboard the result is a null string, which also counts as empty.
    return clipboard ? clipboard->text() : QString();
}
