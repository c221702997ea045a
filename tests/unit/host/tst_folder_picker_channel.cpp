#include "channels/folder_picker_channel.h"
#include "host_window.h"
#include "platform/folder_dialog.h"

#include <channels/messenger.h>

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

/// Answers with a fixed choice and remembers the titles it was shown with.
class FakeFolderDialog final : public platform::FolderDialog
{
public:
    void pickFolders(const QString &title, Done done) override
    {
        titles.append(title);
        done(choice);
    }

    QStringList choice;
    QStringList titles;
};

} // namespace

class FolderPickerChannelTest final : public QObject
{
    Q_OBJECT

private:
    channels::Reply call(const QString &method, const QVariant &arguments = {})
    {
        std::optional<channels::Reply> reply;
        m_messenger->send(FolderPickerChannel::kName, {method, arguments},
                          [&reply](const channels::Reply &answer) { reply = answer; });
        if (!QTest::qWaitFor([&reply] { return reply.has_value(); }))
            return {};
        return *reply;
    }

    std::unique_ptr<channels::Messenger> m_messenger;
    std::shared_ptr<FakeFolderDialog> m_dialog;

private Q_SLOTS:
    void init()
    {
        m_messenger = std::make_unique<channels::Messenger>();
        m_dialog = std::make_shared<FakeFolderDialog>();
        FolderPickerChannel::registerOn(*m_messenger, m_dialog);
    }

    void answersTheChosenFoldersInOrder_data()
    {
        QTest::addColumn<QStringList>("choice");
        QTest::newRow("cancelled") << QStringList();
        QTest::newRow("one") << QStringList{u"/photos/Trip"_s};
        QTest::newRow("three, dialog order") << QStringList{u"/b"_s, u"/a"_s, u"/ü ß/c"_s};
    }
    void answersTheChosenFoldersInOrder()
    {
        QFETCH(QStringList, choice);
        m_dialog->choice = choice;
        const channels::Reply reply = call(u"pickMultipleDirectories"_s);
        QCOMPARE(reply.kind, channels::Reply::Kind::Success);
        QCOMPARE(reply.value.typeId(), QMetaType::QVariantList);
        QCOMPARE(reply.value.toStringList(), choice);
    }

    void titleRule_data()
    {
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QString>("title");
        QTest::newRow("no argument") << QVariant() << u"Select folders"_s;
        QTest::newRow("given title")
            << QVariant(QVariantMap{{u"dialogTitle"_s, u"Pick the trip"_s}}) << u"Pick the trip"_s;
        QTest::newRow("empty title is kept")
            << QVariant(QVariantMap{{u"dialogTitle"_s, QString()}}) << QString();
        QTest::newRow("title of another type")
            << QVariant(QVariantMap{{u"dialogTitle"_s, 5}}) << u"Select folders"_s;
        QTest::newRow("map without title")
            << QVariant(QVariantMap{{u"title"_s, u"x"_s}}) << u"Select folders"_s;
        QTest::newRow("not a map") << QVariant(u"Pick"_s) << u"Select folders"_s;
    }
    void titleRule()
    {
        QFETCH(QVariant, arguments);
        QFETCH(QString, title);
        QCOMPARE(call(u"pickMultipleDirectories"_s, arguments).kind,
                 channels::Reply::Kind::Success);
        QCOMPARE(m_dialog->titles, QStringList{title});
    }

    void hostRegistersItAfterTheCompressor()
    {
        channels::Messenger messenger;
        HostWindow::registerChannels(messenger);
        QVERIFY(messenger.hasHandler(u"com.lumivast/image_compressor"_s));
        QVERIFY(messenger.hasHandler(u"com.lumivast/folder_picker"_s));
    }

    void otherMethodsAreNotImplemented()
    {
        QCOMPARE(call(u"pickDirectory"_s).kind, channels::Reply::Kind::NotImplemented);
        QVERIFY(m_dialog->titles.isEmpty());
    }
};

QTEST_GUILESS_MAIN(FolderPickerChannelTest)

#include "tst_folder_picker_channel.moc"
