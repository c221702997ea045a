// The desktop portal's chooser, against a stand-in portal on a private session bus of the test's
// own, and the fall-back when no portal answers.
#include "platform/portable/portal_folder_dialog.h"

#include "private_session_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kService = u"org.freedesktop.portal.Desktop"_s;
const QString kPath = u"/org/freedesktop/portal/desktop"_s;

/// Answers OpenFile like the portal: a request path at once, the choice later as a signal.
class FakePortal final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    uint response = 0;
    QStringList uris;
    QString title;
    QVariantMap options;

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &dialogTitle,
                             const QVariantMap &dialogOptions, const QDBusMessage &message)
    {
        Q_UNUSED(parentWindow);
        title = dialogTitle;
        options = dialogOptions;
        const QString sender = message.service().mid(1).replace(u'.', u'_');
        const QString handle = u"%1/request/%2/%3"_s.arg(
            kPath, sender, dialogOptions.value(u"handle_token"_s).toString());
        QTimer::singleShot(10, this, [this, handle] {
            QDBusMessage signal = QDBusMessage::createSignal(
                handle, u"org.freedesktop.portal.Request"_s, u"Response"_s);
            signal << response << QVariantMap{{u"uris"_s, uris}};
            QDBusConnection::sessionBus().send(signal);
        });
        return QDBusObjectPath(handle);
    }
};

class FakeFallback final : public platform::FolderDialog
{
public:
    void pickFolders(const QString &title, Done done) override
    {
        titles.append(title);
        done({u"/from/fallback"_s});
    }
    QStringList titles;
};

} // namespace

class PortalFolderDialogTest final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    testing::PrivateSessionBus m_bus;

    std::optional<QStringList> pick(platform::FolderDialog &dialog, const QString &title)
    {
        std::optional<QStringList> chosen;
        dialog.pickFolders(title, [&chosen](const QStringList &folders) { chosen = folders; });
        if (!QTest::qWaitFor([&chosen] { return chosen.has_value(); }, 10000))
            return std::nullopt;
        return chosen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A bus with no services to activate, so no real portal can answer.
        QVERIFY(m_bus.start(m_dir.path()));
    }

    void withoutPortalTheFallbackChooses()
    {
        auto fallback = std::make_shared<FakeFallback>();
        platform::PortalFolderDialog dialog(fallback);
        QCOMPARE(pick(dialog, u"Select folders"_s), QStringList{u"/from/fallback"_s});
        QCOMPARE(fallback->titles, QStringList{u"Select folders"_s});
    }

    void portalChoiceBecomesLocalPaths_data()
    {
        QTest::addColumn<uint>("response");
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("two folders, in order")
            << 0u << QStringList{u"file:///b/Trip%202"_s, u"file:///a"_s}
            << QStringList{u"/b/Trip 2"_s, u"/a"_s};
        QTest::newRow("no local path is left out")
            << 0u << QStringList{u"sftp://host/x"_s, u"file:///c"_s} << QStringList{u"/c"_s};
        QTest::newRow("cancelled") << 1u << QStringList{u"file:///a"_s} << QStringList{};
        QTest::newRow("ended otherwise") << 2u << QStringList{} << QStringList{};
    }
    void portalChoiceBecomesLocalPaths()
    {
        QFETCH(uint, response);
        QFETCH(QStringList, uris);
        QFETCH(QStringList, folders);
        FakePortal portal;
        portal.response = response;
        portal.uris = uris;
        auto bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(kPath, &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(kService));
        auto fallback = std::make_shared<FakeFallback>();
        platform::PortalFolderDialog dialog(fallback);
        const auto chosen = pick(dialog, u"Pick"_s);
        bus.unregisterService(kService);
        bus.unregisterObject(kPath);
        QCOMPARE(chosen, folders);
        QVERIFY(fallback->titles.isEmpty());
        QCOMPARE(portal.title, u"Pick"_s);
        QCOMPARE(portal.options.value(u"directory"_s), QVariant(true));
        QCOMPARE(portal.options.value(u"multiple"_s), QVariant(true));
    }
};

QTEST_GUILESS_MAIN(PortalFolderDialogTest)

#include "tst_portal_folder_dialog.moc"
