#include "engine_project.h"
#include "host_window.h"
#include "platform/platform.h"
#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstdio>

int main(int argc, char *argv[])
{
    platform::attachConsole();
    platform::ComApartment com;

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("lumivast"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lumivast"));
    QGuiApplication::setApplicationVersion(QStringLiteral(LUMIVAST_VERSION));

    EngineProject project = EngineProject::fromDataDirectory(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data")));
    project.entrypointArguments = entrypointArgumentsFrom(QCoreApplication::arguments());

    // A later start (a clicked invite link, say) hands its arguments to the running program.
    platform::SingleInstance instance(
        platform::SingleInstance::serverNameFor(platform::SingleInstance::defaultDataFolder()));
    switch (instance.claim(project.entrypointArguments)) {
    case platform::SingleInstance::Outcome::HandedOver:
        return 0;
    case platform::SingleInstance::Outcome::Failed:
        qCritical("lumivast: already running, but %s", qPrintable(instance.errorString()));
        return 1;
    case platform::SingleInstance::Outcome::Unguarded:
        qWarning("lumivast: later starts will not find this one: %s",
                 qPrintable(instance.errorString()));
        break;
    case platform::SingleInstance::Outcome::Primary:
        break;
    }
    if (!platform::registerUrlScheme(
            QStringLiteral("lumivast"),
            QDir::toNativeSeparators(QCoreApplication::applicationFilePath())))
        qWarning("lumivast: the lumivast: link scheme could not be registered");

    HostWindow window(std::move(project));
    // For the start-up benchmark: when the window shows, the monotonic clock on stdout.
    if (qEnvironmentVariableIsSet("LUMIVAST_FIRST_FRAME_REPORT")) {
        QObject::connect(&window, &HostWindow::revealed, [] {
            std::printf(
                "first-frame %lld\n",
                static_cast<long long>(QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs()));
            std::fflush(stdout);
        });
    }
    if (!window.open(QStringLiteral("lumivast"), QPoint(10, 10), QSize(1280, 720))) {
        qCritical("lumivast: the main window could not be created: %s",
                  qPrintable(window.errorString()));
        platform::showFatalMessage(
            QStringLiteral("lumivast"),
            QStringLiteral("Lumivast could not start: %1").arg(window.errorString()));
        return 1;
    }
    window.setQuitWhenClosed(true);
    QObject::connect(&instance, &platform::SingleInstance::argumentsReceived, &window,
                     &HostWindow::receiveLaterArguments);
    return QGuiApplication::exec();
}
