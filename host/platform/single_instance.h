#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace platform {

/// One running program per user and local store. The first start listens on a local socket
/// that only its user may open; a later start hands its arguments to it and ends. A socket left
/// behind by a program that died is recognised (nobody answers on it) and taken over.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        /// This process is the running instance and now listens.
        Primary,
        /// The running instance took the arguments; this process should end with 0.
        HandedOver,
        /// An instance runs but did not take the arguments: `errorString` says why.
        Failed,
        /// Nobody runs, but this process cannot listen either (`errorString`); later starts
        /// will not find it.
        Unguarded,
    };

    /// Arguments of one later start are refused beyond this size.
    static constexpr qint64 kMaxMessageBytes = 1 << 20;

    explicit SingleInstance(QString serverName, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// The socket for the user's program on the store at `dataFolder`: a path in the user's
    /// private runtime folder, or a pipe name holding a digest of the folder on Windows.
    [[nodiscard]] static QString serverNameFor(const QString &dataFolder);
    /// The store's folder as the app module chooses it: LUMIVAST_DATA_HOME, else the
    /// application's data location.
    [[nodiscard]] static QString defaultDataFolder();

    /// Hands `arguments` to the running instance, or becomes it. Blocks up to `timeoutMs` for
    /// each exchange with a running instance.
    [[nodiscard]] Outcome claim(const QList<QByteArray> &arguments, int timeoutMs = 5000);
    [[nodiscard]] const QString &errorString() const { return m_error; }
    [[nodiscard]] const QString &serverName() const { return m_serverName; }

Q_SIGNALS:
    /// A later start handed over its arguments (after the program path, UTF-8).
    void argumentsReceived(const QList<QByteArray> &arguments);

private:
    enum class HandOver
    {
        Done,
        NobodyListens,
        Failed,
    };
    HandOver handOver(const QList<QByteArray> &arguments, int timeoutMs);
    bool listen();
    void accept();
    void readFrom(QLocalSocket *socket);

    QString m_serverName;
    std::unique_ptr<QLocalServer> m_server;
    QString m_error;
};

} // namespace platform
