#include "platform/portable/folder_browser.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

/// Makes a fresh folder tree for each case and hands the chooser a browser on it.
class FolderChooserTestSupport final : public QObject
{
    Q_OBJECT

public:
    /// Folders Alpha, Beta (with Inner) and Gamma under a new root; answers the root.
    Q_INVOKABLE QString makeTree()
    {
        m_root = std::make_unique<QTemporaryDir>();
        const QDir root(m_root->path());
        for (const char *folder : {"Alpha", "Beta/Inner", "Gamma"})
            root.mkpath(QString::fromLatin1(folder));
        return root.path();
    }
    Q_INVOKABLE QObject *browserAt(const QString &folder)
    {
        m_browser = std::make_unique<FolderBrowser>(folder);
        QQmlEngine::setObjectOwnership(m_browser.get(), QQmlEngine::CppOwnership);
        return m_browser.get();
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<FolderBrowser> m_browser;
};

class Setup final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Basic")); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(QStringLiteral("ChooserTest"), &m_support);
    }

private:
    FolderChooserTestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(folder_chooser, Setup)

#include "tst_folder_chooser_qml.moc"
