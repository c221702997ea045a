// Qt Quick's application template with one addition: the first-frame report the program has.
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);

    QQmlApplicationEngine engine;
    const QUrl url(u"qrc:/StartupPeer/Main.qml"_qs);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [url](QObject *obj, const QUrl &objUrl) {
            if (!obj && url == objUrl)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    engine.load(url);
    if (engine.rootObjects().isEmpty())
        return -1;

    if (qEnvironmentVariableIsSet("LUMIVAST_FIRST_FRAME_REPORT")) {
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        if (!window)
            return -1;
        // Same connection as the program's reveal: queued to the GUI thread after the swap.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [] {
                static bool reported = false;
                if (reported)
                    return;
                reported = true;
                std::printf("first-frame %lld\n",
                            static_cast<long long>(
                                QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs()));
                std::fflush(stdout);
            },
            Qt::QueuedConnection);
    }
    return QGuiApplication::exec();
}
