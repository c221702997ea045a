// "Show in Explorer" here: the file manager's ShowItems call on a private session bus, and the
// parent folder when no file manager answers or the file is gone.
#include "platform/file_location.h"

#include "private_session_bus.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kService = u"org.freedesktop.FileManager1"_s;
const QString kPath = u"/org/freedesktop/FileManager1"_s;

// Stands in for the desktop's file manager. The class info sets the interface name that callers
// address; without it Qt would derive one from the class name.
class FakeFileManager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public Q_SLOTS:
    // The unused startupId has to stay: D-Bus matches the call by its argument types.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

} // namespace

class TestFileLocation final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before the folder it was started in.
    testing::PrivateSessionBus m_bus;
    QList<QUrl> m_opened;

    // Waits up to ten seconds for the callback. An empty result means no answer came, which is
    // different from an answer of false.
    std::optional<bool> reveal(const QString &path)
    {
        platform::FileLocation location([this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
        std::optional<bool> result;
        location.reveal(path, this, [&result](bool shown) { result = shown; });
        if (!QTest::qWaitFor([&result] { return result.has_value(); }, 10000))
            return std::nullopt;
        return result;
    }

private Q_SLOTS:
    // The bus starts before any test calls sessionBus(), since Qt keeps that connection once it is
    // made.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_bus.start(m_dir.path()));
        QFile photo(m_dir.filePath(u"My Trip/a b.jpg"_s));
        QVERIFY(QDir().mkpath(m_dir.filePath(u"My Trip"_s)));
        QVERIFY(photo.open(QIODevice::WriteOnly));
    }
    void init() { m_opened.clear(); }

    void fileManagerSelectsTheFile()
    {
        FakeFileManager manager;
        auto bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(kPath, &manager, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(kService));
        const QString path = m_dir.filePath(u"My Trip/a b.jpg"_s);
        const auto shown = reveal(path);
        // Unregistered before the comparisons: a failing QCOMPARE returns at once and would leave
        // the service up for the tests that expect none.
        bus.unregisterService(kService);
        bus.unregisterObject(kPath);
        QCOMPARE(shown, std::optional(true));
        QCOMPARE(manager.shown, QStringList{QUrl::fromLocalFile(path).toString()});
        QVERIFY(m_opened.isEmpty());
    }

    void withoutFileManagerTheFolderOpens()
    {
        QCOMPARE(reveal(m_dir.filePath(u"My Trip/a b.jpg"_s)), std::optional(true));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.filePath(u"My Trip"_s))});
    }

    void aMissingFileOpensItsFolder()
    {
        // The file is missing but its parent exists, so opening the folder still counts as
        // success.
        QCOMPARE(reveal(m_dir.filePath(u"My Trip/gone.jpg"_s)), std::optional(true));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.filePath(u"My Trip"_s))});
    }

    void nothingToOpenIsAFailure()
    {
        // Here the parent is missing too, so the opener must not be called.
        QCOMPARE(reveal(m_dir.filePath(u"Gone/x.jpg"_s)), std::optional(false));
        QVERIFY(m_opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileLocation)

#include "tst_file_location.moc"
