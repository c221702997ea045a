#pragma once

#include "models/upload_history_list_model.h"
#include "models/upload_item_list_model.h"
#include "models/upload_tally.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <optional>

class UploadService;

/// The floating upload status panel of the desktop shell: what the upload engine is doing,
/// recomputed from its items on every engine event, with cancel, retry, dismiss and the recent
/// history (which the engine writes). When a batch finishes without failures the dashboard
/// reloads once and the batch is dismissed a few seconds later. The one shell keeps one panel for
/// the whole run.
class UploadStatusPanelController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(bool expanded READ isExpanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(int completed READ completed NOTIFY changed)
    Q_PROPERTY(int duplicates READ duplicates NOTIFY changed)
    Q_PROPERTY(int failed READ failed NOTIFY changed)
    Q_PROPERTY(int cancelled READ cancelled NOTIFY changed)
    Q_PROPERTY(int pending READ pending NOTIFY changed)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    Q_PROPERTY(bool uploading READ isUploading NOTIFY changed)
    Q_PROPERTY(bool finished READ isFinished NOTIFY changed)
    Q_PROPERTY(bool recovery READ isRecovery NOTIFY changed)
    Q_PROPERTY(bool waitingForNetwork READ isWaitingForNetwork NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(Summary summary READ summary NOTIFY changed)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(QString summaryDetail READ summaryDetail NOTIFY changed)
    Q_PROPERTY(QString announcement READ announcement NOTIFY announcementChanged)
    Q_PROPERTY(bool showProgressBar READ showProgressBar NOTIFY changed)
    Q_PROPERTY(QString activeLabel READ activeLabel NOTIFY changed)
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY changed)
    Q_PROPERTY(QList<QUrl> waitingThumbnails READ waitingThumbnails NOTIFY changed)
    Q_PROPERTY(bool showHistory READ showHistory NOTIFY changed)
    Q_PROPERTY(QString cancelQuestion READ cancelQuestion NOTIFY changed)
    Q_PROPERTY(QString dismissQuestion READ dismissQuestion NOTIFY changed)
    Q_PROPERTY(UploadItemListModel *activeItems READ activeItems CONSTANT)
    Q_PROPERTY(UploadItemListModel *failedItems READ failedItems CONSTANT)
    Q_PROPERTY(UploadHistoryListModel *history READ history CONSTANT)

public:
    /// The one-line summary, in the order it is chosen.
    enum class Summary
    {
        Recovery,
        History,
        None,
        Finished,
        FinishedWithFailures,
        Uploading
    };
    Q_ENUM(Summary)

    static constexpr int kAutoDismissMs = 5000;
    static inline const QString kWaitingForNetwork = QStringLiteral("Waiting for network");
    static constexpr int kWaitingThumbnails = 3;

    /// On the app's upload engine.
    explicit UploadStatusPanelController(QObject *parent = nullptr);
    /// On another engine (tests).
    explicit UploadStatusPanelController(UploadService &engine, QObject *parent = nullptr);

    /// Listens to the engine and reads its state.
    Q_INVOKABLE void onInit();
    Q_INVOKABLE void onClose();

    Q_INVOKABLE void toggleExpanded() { setExpanded(!m_expanded); }
    /// Starts the items stored by an earlier run.
    Q_INVOKABLE void continueUploads();
    Q_INVOKABLE void cancelAll();
    /// Collapses the panel and forgets every item.
    Q_INVOKABLE void dismissAll();
    Q_INVOKABLE void retryAll();
    Q_INVOKABLE void retryItem(const QString &id);
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void openGroup(const QString &groupId);
    /// Shows the file in the file manager; a toast says when that failed.
    Q_INVOKABLE void showInExplorer(const QString &path);

    [[nodiscard]] bool isVisible() const { return m_tally.total > 0 || m_history.rowCount() > 0; }
    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    [[nodiscard]] const UploadTally &tally() const { return m_tally; }
    [[nodiscard]] int total() const { return m_tally.total; }
    [[nodiscard]] int completed() const { return m_tally.completed; }
    [[nodiscard]] int duplicates() const { return m_tally.duplicates; }
    [[nodiscard]] int failed() const { return m_tally.failed; }
    [[nodiscard]] int cancelled() const { return m_tally.cancelled; }
    [[nodiscard]] int pending() const { return m_tally.pending; }
    [[nodiscard]] int activeCount() const { return m_active.rowCount(); }
    [[nodiscard]] bool isUploading() const { return m_uploading; }
    [[nodiscard]] bool isFinished() const { return m_tally.finished(); }
    /// Items stored by an earlier run wait for "Continue".
    [[nodiscard]] bool isRecovery() const;
    /// The engine holds its work until the network returns.
    [[nodiscard]] bool isWaitingForNetwork() const { return m_waitingForNetwork; }
    [[nodiscard]] double progress() const { return m_tally.progress(); }
    [[nodiscard]] Summary summary() const;
    [[nodiscard]] QString summaryText() const;
    [[nodiscard]] QString summaryDetail() const;
    /// The summary for screen readers: it changes with the kind of summary and every quarter of
    /// the progress, not with every event.
    [[nodiscard]] const QString &announcement() const { return m_announcement; }
    [[nodiscard]] bool showProgressBar() const;
    [[nodiscard]] QString activeLabel() const;
    [[nodiscard]] QString waitingText() const;
    [[nodiscard]] const QList<QUrl> &waitingThumbnails() const { return m_waitingThumbnails; }
    [[nodiscard]] bool showHistory() const;
    [[nodiscard]] QString cancelQuestion() const;
    [[nodiscard]] QString dismissQuestion() const;
    [[nodiscard]] UploadItemListModel *activeItems() { return &m_active; }
    [[nodiscard]] UploadItemListModel *failedItems() { return &m_failedItems; }
    [[nodiscard]] UploadHistoryListModel *history() { return &m_history; }

Q_SIGNALS:
    void changed();
    void announcementChanged();

private:
    void updateState();
    void onBatchFinished(const QList<UploadItemModel> &items);
    void updateAnnouncement();
    void dismissIfAllDone();
    [[nodiscard]] QString photosDone() const;

    QPointer<UploadService> m_engine;
    QMetaObject::Connection m_subscription;
    QMetaObject::Connection m_historySubscription;
    QTimer m_dismissTimer;
    bool m_expanded = false;
    bool m_uploading = false;
    bool m_waitingForNetwork = false;
    int m_restoredWaiting = 0;
    UploadTally m_tally;
    QList<QUrl> m_waitingThumbnails;
    UploadItemListModel m_active;
    UploadItemListModel m_failedItems;
    UploadHistoryListModel m_history;
    /// The batch the dashboard last reloaded for, by its item ids.
    QString m_reloadedBatch;
    QString m_announcement;
    std::optional<Summary> m_announcedSummary;
    int m_announcedQuarter = -1;
    bool m_announcedOffline = false;
};
