#include "await_blocking.h"
#include "models/upload_history_model.h"
#include "models/upload_item_model.h"
#include "quick_test_setup.h"
#include "services/storage_service.h"
#include "services/upload_service.h"

#include <QDateTime>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

/// The app's upload engine holding a seeded queue, as a run left it, and the stored history.
class UploadStatusTestSupport final : public QObject
{
    Q_OBJECT

public:
    /// Replaces the engine's items with one stored item per status, oldest first, named
    /// "photo_<n>.jpg" in a folder that does not exist. Ended items stay ended; the others wait,
    /// as nothing runs until the queue is resumed.
    Q_INVOKABLE void seed(const QStringList &statuses)
    {
        UploadService &engine = UploadService::instance();
        engine.dismissAll();
        QList<QJsonObject> items;
        const QDateTime created = QDateTime::currentDateTime().addSecs(-600);
        for (qsizetype n = 0; n < statuses.size(); ++n) {
            const QString &status = statuses.at(n);
            const UploadItemModel item(
                QStringLiteral("seeded-%1-%2").arg(++m_seeds).arg(n),
                QStringLiteral("/no/such/folder/photo_%1.jpg").arg(n), QStringLiteral("g1"),
                std::nullopt, QStringLiteral("image"), std::nullopt,
                {.createdAt = created.addSecs(n),
                 .errorMessage = status == QStringLiteral("upload_failed")
                                     ? std::optional(QStringLiteral("Upload failed"))
                                     : std::nullopt,
                 .groupName = QStringLiteral("Goa Trip 2026"),
                 .status = UploadStatus::fromText(status)});
            items.append(item.toJson());
        }
        testing::awaitBlocking(StorageService::saveUploadQueue(items));
        engine.loadFromStorage();
    }

    /// Forgets the engine's items and the stored history.
    Q_INVOKABLE void clear()
    {
        UploadService::instance().dismissAll();
        testing::awaitBlocking(StorageService::clearUploadHistory());
    }

    /// Stores one finished batch of `completed` photos for the group named `groupName`.
    Q_INVOKABLE void addHistory(const QString &groupName, int completed)
    {
        testing::awaitBlocking(UploadService::instance().history().append(
            {UploadHistoryModel(QStringLiteral("g-") + groupName, groupName, completed, 0, 0,
                                completed, QDateTime::currentDateTime())}));
    }

    Q_INVOKABLE int engineItems() const { return UploadService::instance().itemCount(); }

private:
    int m_seeds = 0;
};

class Setup final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { testing::prepareQuickTestApplication(m_dataDir.path()); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        testing::prepareQuickTestEngine(engine, QStringLiteral("StatusTest"), &m_support);
    }

private:
    QTemporaryDir m_dataDir;
    UploadStatusTestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(upload_status, Setup)

#include "tst_upload_status_qml.moc"
