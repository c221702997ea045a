#pragma once

#include "models/upload_history_list_model.h"
#include "models/upload_item_list_model.h"
#include "models/upload_tally.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class UploadService;

/// The "Upload Pipeline" screen: counts, failures and the unfinished items of the upload engine,
/// re-read on each of its events, and the recent upload history.
class UploadStatusController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(int uploadingCount READ uploadingCount NOTIFY changed)
    Q_PROPERTY(int doneCount READ doneCount NOTIFY changed)
    Q_PROPERTY(int failedCount READ failedCount NOTIFY changed)
    Q_PROPERTY(int uploadFailedCount READ uploadFailedCount NOTIFY changed)
    Q_PROPERTY(int faceFailedCount READ faceFailedCount NOTIFY changed)
    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY changed)
    Q_PROPERTY(bool waitingForNetwork READ isWaitingForNetwork NOTIFY changed)
    Q_PROPERTY(QString gridEmptyText READ gridEmptyText NOTIFY changed)
    Q_PROPERTY(UploadItemListModel *gridItems READ gridItems CONSTANT)
    Q_PROPERTY(UploadHistoryListModel *history READ history CONSTANT)

public:
    /// On the app's upload engine.
    explicit UploadStatusController(QObject *parent = nullptr);
    /// On another engine (tests).
    explicit UploadStatusController(UploadService &engine, QObject *parent = nullptr);

    Q_INVOKABLE void onInit(const QVariantMap &routeArguments = {});
    Q_INVOKABLE void onClose();

    /// Every item of the engine, oldest first.
    [[nodiscard]] QList<UploadItemModel> allItems() const;
    [[nodiscard]] const UploadTally &tally() const { return m_tally; }
    [[nodiscard]] int totalCount() const { return m_tally.total; }
    /// Compressing, sending or registering (not processing on the service).
    [[nodiscard]] int uploadingCount() const { return m_tally.uploading; }
    [[nodiscard]] int doneCount() const { return m_tally.done(); }
    [[nodiscard]] int failedCount() const { return m_tally.failures(); }
    [[nodiscard]] int uploadFailedCount() const { return m_tally.failed; }
    [[nodiscard]] int faceFailedCount() const { return m_tally.faceFailed; }
    [[nodiscard]] bool hasHistory() const { return m_history.rowCount() > 0; }
    /// The engine holds its work until the network returns.
    [[nodiscard]] bool isWaitingForNetwork() const { return m_waitingForNetwork; }
    /// What the item grid says when it has nothing to show.
    [[nodiscard]] QString gridEmptyText() const;
    /// The items not yet in the group: uploading first, then failed, then processing on the
    /// service, then waiting, then the rest; oldest first within each.
    [[nodiscard]] UploadItemListModel *gridItems() { return &m_grid; }
    [[nodiscard]] UploadHistoryListModel *history() { return &m_history; }

    /// Retries every failed upload, one after another.
    Q_INVOKABLE void retryUploadFailures();
    Q_INVOKABLE void clearUploadFailures();
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void openGroup(const QString &groupId);

    // The item grid reads these through its roles.
    [[nodiscard]] static QString stepLabel(UploadStatus status);
    [[nodiscard]] static QString statusIcon(UploadStatus status);
    [[nodiscard]] static QColor statusColor(UploadStatus status);
    [[nodiscard]] static QColor statusBgColor(UploadStatus status);

    /// The grid's order of the statuses.
    [[nodiscard]] static int statusGroup(UploadStatus status);

Q_SIGNALS:
    void changed();

private:
    void refresh();

    QPointer<UploadService> m_engine;
    QMetaObject::Connection m_subscription;
    QMetaObject::Connection m_historySubscription;
    UploadTally m_tally;
    UploadItemListModel m_grid;
    UploadHistoryListModel m_history;
    bool m_waitingForNetwork = false;
};
