#pragma once

// A D-Bus session bus of the test's own: a dbus-daemon with no services to activate, so no real
// desktop service (file manager, portal) can answer, made the session bus of this process.

#include <QByteArray>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QString>

namespace testing {

class PrivateSessionBus final
{
public:
    PrivateSessionBus() = default;
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;
    ~PrivateSessionBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    /// Starts the daemon with its configuration written in `folder`; true once this process is
    /// connected to it as its session bus.
    [[nodiscard]] bool start(const QString &folder)
    {
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        if (!m_daemon.waitForReadyRead(5000))
            return false;
        const QByteArray address = m_daemon.readLine().trimmed();
        if (address.isEmpty())
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        return QDBusConnection::sessionBus().isConnected();
    }

private:
    QProcess m_daemon;
};

} // namespace testing
