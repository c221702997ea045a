#include "quick_test_setup.h"
#include "services/storage_service.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

/// The local store's quality text, for the QML cases to set and read.
class UploadQualityTestSupport final : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void setStoredQuality(const QString &text)
    {
        [[maybe_unused]] auto writing =
            text.isEmpty() ? StorageService::remove(StorageService::kUploadQuality)
                           : StorageService::setString(StorageService::kUploadQuality, text);
        StorageService::flush();
    }
    Q_INVOKABLE QString storedQuality() const
    {
        return StorageService::getString(StorageService::kUploadQuality).value_or(QString());
    }
};

class Setup final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { testing::prepareQuickTestApplication(m_dataDir.path()); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        testing::prepareQuickTestEngine(engine, QStringLiteral("QualityTest"), &m_support);
    }

private:
    QTemporaryDir m_dataDir;
    UploadQualityTestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(upload_quality, Setup)

#include "tst_upload_quality_qml.moc"
