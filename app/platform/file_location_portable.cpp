#include "platform/file_location.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace platform {

void FileLocation::reveal(const QString &path, QObject *context, Done done) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!QFileInfo::exists(path) || !bus.isConnected()) {
        done(openFolderOf(m_openUrl, path));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
        u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    // Without a file manager on the bus the call fails at once; the folder is the next best.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [openUrl = m_openUrl, path, done = std::move(done), watcher] {
                         watcher->deleteLater();
                         done(!watcher->isError() || openFolderOf(openUrl, path));
                     });
}

} // namespace platform
