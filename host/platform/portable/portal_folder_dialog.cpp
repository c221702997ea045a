#include "platform/portable/portal_folder_dialog.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcPortal, "lumivast.host.folderpicker.portal")

using namespace Qt::Literals::StringLiterals;

namespace platform {

namespace {

const QString kPortalService = u"org.freedesktop.portal.Desktop"_s;
const QString kPortalPath = u"/org/freedesktop/portal/desktop"_s;
const QString kRequestInterface = u"org.freedesktop.portal.Request"_s;

QStringList urisOf(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QStringList>(value.value<QDBusArgument>());
    return value.toStringList();
}

} // namespace

/// One open chooser: waits for the portal's Response signal on the request's object path and
/// answers exactly once.
class PortalRequest final : public QObject
{
    Q_OBJECT

public:
    explicit PortalRequest(FolderDialog::Done done)
        : m_done(std::move(done))
    {}

    bool listen(const QString &path)
    {
        if (path == m_path)
            return true;
        auto bus = QDBusConnection::sessionBus();
        if (!m_path.isEmpty())
            bus.disconnect(kPortalService, m_path, kRequestInterface, u"Response"_s, this,
                           SLOT(onResponse(uint, QVariantMap)));
        m_path = path;
        return bus.connect(kPortalService, m_path, kRequestInterface, u"Response"_s, this,
                           SLOT(onResponse(uint, QVariantMap)));
    }

    void answer(const QStringList &folders)
    {
        if (!m_done)
            return;
        const auto done = std::exchange(m_done, {});
        deleteLater();
        done(folders);
    }

    /// Hands the call to another dialog instead of answering here.
    void handOver(FolderDialog &other, const QString &title)
    {
        const auto done = std::exchange(m_done, {});
        deleteLater();
        other.pickFolders(title, done);
    }

public Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results)
    {
        QStringList folders;
        // 0 is success; 1 cancelled by the user, 2 ended otherwise: both mean nothing chosen.
        if (response == 0) {
            for (const QString &uri : urisOf(results.value(u"uris"_s))) {
                const QUrl url(uri);
                if (url.isLocalFile())
                    folders.append(url.toLocalFile());
            }
        }
        answer(folders);
    }

private:
    FolderDialog::Done m_done;
    QString m_path;
};

PortalFolderDialog::PortalFolderDialog(std::shared_ptr<FolderDialog> fallback)
    : m_fallback(std::move(fallback))
{}

void PortalFolderDialog::pickFolders(const QString &title, Done done)
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_fallback->pickFolders(title, std::move(done));
        return;
    }
    auto *request = new PortalRequest(std::move(done));
    // Listen on the path the portal will use before calling, so an answer cannot slip by.
    const QString token = u"lumivast%1"_s.arg(++m_nextToken);
    const QString sender = bus.baseService().mid(1).replace(u'.', u'_');
    request->listen(u"%1/request/%2/%3"_s.arg(kPortalPath, sender, token));

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, u"org.freedesktop.portal.FileChooser"_s, u"OpenFile"_s);
    call << QString() << title
         << QVariantMap{{u"handle_token"_s, token},
                        {u"directory"_s, true},
                        {u"multiple"_s, true},
                        {u"modal"_s, true}};
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request,
                     [fallback = m_fallback, request, title](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                         if (reply.isError()) {
                             qCDebug(lcPortal).noquote()
                                 << u"[FolderPicker] no portal chooser:"_s << reply.error().name();
                             request->handOver(*fallback, title);
                             return;
                         }
                         // Older portals choose the path themselves.
                         if (!request->listen(reply.value().path()))
                             request->answer({});
                     });
}

} // namespace platform

#include "portal_folder_dialog.moc"
