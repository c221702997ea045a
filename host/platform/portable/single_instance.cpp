// QLocalServer is a Unix domain socket here and a named pipe on Windows; both take user-only
// access, so this one implementation serves every platform.
#include "platform/single_instance.h"

#include "platform/platform.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <optional>

Q_LOGGING_CATEGORY(lcInstance, "lumivast.host.instance")

namespace platform {

namespace {

// The running instance greets with its process id (so the newcomer can let it take the
// foreground), the newcomer sends one framed argument list, the running instance acknowledges.
constexpr quint32 kGreeting = 0x4c564931; // "LVI1"
constexpr char kAcknowledged = 'K';
constexpr int kStaleProbeMs = 1000;

QByteArray greeting()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kGreeting << qint64(QCoreApplication::applicationPid());
    return bytes;
}

// Size of the body, then the count and each argument with its size, all big-endian.
QByteArray frame(const QList<QByteArray> &arguments)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << quint32(arguments.size());
    for (const QByteArray &argument : arguments) {
        out << quint32(argument.size());
        out.writeRawData(argument.constData(), int(argument.size()));
    }
    QByteArray bytes;
    QDataStream framed(&bytes, QIODevice::WriteOnly);
    framed << quint32(body.size());
    return bytes + body;
}

// Every count and size is checked against the bytes that are really there.
std::optional<QList<QByteArray>> unframe(const QByteArray &body)
{
    QDataStream in(body);
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > quint32(body.size()) / 4)
        return std::nullopt;
    QList<QByteArray> arguments;
    arguments.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        quint32 size = 0;
        in >> size;
        if (in.status() != QDataStream::Ok || size > quint32(body.size()))
            return std::nullopt;
        QByteArray argument(qsizetype(size), Qt::Uninitialized);
        if (in.readRawData(argument.data(), int(size)) != int(size))
            return std::nullopt;
        arguments.append(argument);
    }
    if (!in.atEnd())
        return std::nullopt;
    return arguments;
}

bool readExactly(QLocalSocket &socket, qint64 size, int timeoutMs, QByteArray *into)
{
    while (socket.bytesAvailable() < size) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    *into = socket.read(size);
    return true;
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultDataFolder()
{
    const QString fromEnv = qEnvironmentVariable("LUMIVAST_DATA_HOME");
    return fromEnv.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                             : fromEnv;
}

QString SingleInstance::serverNameFor(const QString &dataFolder)
{
    const QByteArray digest =
        QCryptographicHash::hash(QDir::cleanPath(QDir(dataFolder).absolutePath()).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const QString name = QStringLiteral("lumivast-%1").arg(QString::fromLatin1(digest));
#ifdef Q_OS_WIN
    return name; // pipe names are machine-wide; the folder lies in the user's profile
#else
    // Qt makes the runtime folder when it is missing, private to the user.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime.isEmpty() ? QDir::tempPath() : runtime).filePath(name);
#endif
}

SingleInstance::Outcome SingleInstance::claim(const QList<QByteArray> &arguments, int timeoutMs)
{
    // Two rounds cover a race with another start that listened between our two attempts.
    for (int round = 0; round < 2; ++round) {
        switch (handOver(arguments, timeoutMs)) {
        case HandOver::Done:
            return Outcome::HandedOver;
        case HandOver::Failed:
            return Outcome::Failed;
        case HandOver::NobodyListens:
            break;
        }
        if (listen())
            return Outcome::Primary;
        if (m_server->serverError() != QAbstractSocket::AddressInUseError)
            break;
        // Nobody answered, yet the name is taken: a socket left by a program that died.
        QLocalSocket probe;
        probe.connectToServer(m_serverName);
        if (!probe.waitForConnected(kStaleProbeMs)) {
            qCDebug(lcInstance) << "[Host] taking over a socket left by an ended instance";
            QLocalServer::removeServer(m_serverName);
            if (listen())
                return Outcome::Primary;
        }
    }
    m_error = m_server ? m_server->errorString() : QStringLiteral("no local socket");
    return Outcome::Unguarded;
}

SingleInstance::HandOver SingleInstance::handOver(const QList<QByteArray> &arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return HandOver::NobodyListens;

    QByteArray hello;
    if (!readExactly(socket, greeting().size(), timeoutMs, &hello)) {
        m_error = QStringLiteral("the running instance did not answer");
        return HandOver::Failed;
    }
    QDataStream in(hello);
    quint32 magic = 0;
    qint64 pid = 0;
    in >> magic >> pid;
    if (magic != kGreeting) {
        m_error = QStringLiteral("the running instance answered in an unknown form");
        return HandOver::Failed;
    }
    allowForegroundFor(pid);

    const QByteArray message = frame(arguments);
    if (message.size() > kMaxMessageBytes + 4) {
        m_error = QStringLiteral("the arguments are too long to hand over");
        return HandOver::Failed;
    }
    socket.write(message);
    QByteArray ack;
    if (!socket.waitForBytesWritten(timeoutMs) || !readExactly(socket, 1, timeoutMs, &ack) ||
        ack.at(0) != kAcknowledged) {
        m_error = QStringLiteral("the running instance did not take the arguments");
        return HandOver::Failed;
    }
    return HandOver::Done;
}

bool SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName))
        return false;
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // A newcomer that never finishes its message does not hold the socket for ever.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
        socket->write(greeting());
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    quint32 size = 0;
    {
        QDataStream peek(socket->peek(4));
        peek >> size;
    }
    if (size > kMaxMessageBytes) {
        qCWarning(lcInstance) << "[Host] refused a hand-over of" << size << "bytes";
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + qint64(size))
        return;
    socket->skip(4);
    const std::optional<QList<QByteArray>> arguments = unframe(socket->read(size));
    if (!arguments) {
        qCWarning(lcInstance) << "[Host] refused a malformed hand-over";
        socket->abort();
        return;
    }
    socket->write(QByteArray(1, kAcknowledged));
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT argumentsReceived(*arguments);
}

} // namespace platform
