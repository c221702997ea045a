// A stand-in app module for the host's tests: it records what the host gave it, shows a plain
// item, and (when asked) closes the window once it has been revealed.
#include <engine/app_entry.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

extern "C" Q_DECL_EXPORT bool lumivast_app_main(const engine::AppEntryContext *context)
{
    QJsonObject report;
    QJsonArray arguments;
    for (const QByteArray &argument : context->arguments)
        arguments.append(QString::fromLatin1(argument.toHex()));
    report.insert(QStringLiteral("argumentsHex"), arguments);
    report.insert(QStringLiteral("visibleAtEntry"), context->window->isVisible());
    report.insert(QStringLiteral("hasMessenger"), context->messenger != nullptr);

    auto *root = new QQuickItem(context->window->contentItem());
    root->setSize(context->window->contentItem()->size());
    root->setFlag(QQuickItem::ItemHasContents, false);

    const QString out = qEnvironmentVariable("LUMIVAST_PROBE_OUT");
    if (!out.isEmpty()) {
        QQuickWindow *window = context->window;
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [window, report, out]() mutable {
                // The host makes the window opaque on the first frame; report and close after that.
                QTimer::singleShot(50, window, [window, report, out]() mutable {
                    report.insert(QStringLiteral("opacityAfterFrame"), window->opacity());
                    report.insert(QStringLiteral("visibleAfterFrame"), window->isVisible());
                    QFile file(out);
                    if (file.open(QIODevice::WriteOnly))
                        file.write(QJsonDocument(report).toJson());
                    file.close();
                    window->close();
                });
            },
            Qt::SingleShotConnection);
    }
    // Later starts: one JSON line per hand-over, after a "ready" line once the host listens.
    const QString later = qEnvironmentVariable("LUMIVAST_PROBE_LATER_OUT");
    if (!later.isEmpty() && context->watchLaterArguments) {
        auto append = [later](const QJsonObject &line) {
            QFile file(later);
            if (file.open(QIODevice::Append))
                file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        };
        QQuickWindow *window = context->window;
        auto receiver = [append, window](const QList<QByteArray> &received) {
            QJsonArray hex;
            for (const QByteArray &argument : received)
                hex.append(QString::fromLatin1(argument.toHex()));
            append({{QStringLiteral("argumentsHex"), hex},
                    {QStringLiteral("minimized"),
                     bool(window->windowStates() & Qt::WindowMinimized)}});
        };
        // Like the app, which asks only at a later start-up step, when told so.
        if (qEnvironmentVariableIsSet("LUMIVAST_PROBE_WATCH_LATE"))
            QTimer::singleShot(
                300, window, [watch = context->watchLaterArguments, receiver] { watch(receiver); });
        else
            context->watchLaterArguments(receiver);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [append, window] {
                window->setWindowStates(Qt::WindowMinimized);
                append({{QStringLiteral("ready"), true},
                        {QStringLiteral("minimized"),
                         bool(window->windowStates() & Qt::WindowMinimized)}});
            },
            Qt::SingleShotConnection);
    }
    context->rootShown();
    return true;
}
