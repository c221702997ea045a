#include "controllers/upload_status_panel_controller.h"

#include "platform/file_location.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/upload_service.h"
#include "services/user_groups.h"
#include "utils/app_toast.h"
#include "utils/counts.h"
#include "utils/upload_status_style.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString batchKey(const QList<UploadItemModel> &items)
{
    QStringList ids;
    ids.reserve(items.size());
    for (const auto &item : items)
        ids.append(item.id);
    return ids.join(u',');
}

} // namespace

UploadStatusPanelController::UploadStatusPanelController(QObject *parent)
    : UploadStatusPanelController(UploadService::instance(), parent)
{}

UploadStatusPanelController::UploadStatusPanelController(UploadService &engine, QObject *parent)
    : QObject(parent)
    , m_engine(&engine)
{
    m_dismissTimer.setSingleShot(true);
    m_dismissTimer.setInterval(kAutoDismissMs);
    connect(&m_dismissTimer, &QTimer::timeout, this,
            &UploadStatusPanelController::dismissIfAllDone);
}

void UploadStatusPanelController::onInit()
{
    if (!m_engine)
        return;
    m_history.reload();
    m_subscription = connect(m_engine, &UploadService::statusStream, this,
                             &UploadStatusPanelController::updateState);
    m_historySubscription = connect(&m_engine->history(), &UploadHistory::changed, this, [this] {
        m_history.reload();
        Q_EMIT changed();
    });
    updateState();
}

void UploadStatusPanelController::onClose()
{
    disconnect(m_subscription);
    disconnect(m_historySubscription);
    m_dismissTimer.stop();
}

void UploadStatusPanelController::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    Q_EMIT changed();
}

void UploadStatusPanelController::updateState()
{
    if (!m_engine)
        return;
    const QList<UploadItemModel> items = m_engine->getAllItems();
    m_tally = UploadTally::of(items);
    m_waitingThumbnails.clear();
    QList<UploadItemModel> active;
    QList<UploadItemModel> failed;
    for (const auto &item : items) {
        if (item.status == UploadStatus::UploadFailed)
            failed.append(item);
        else if (item.status == UploadStatus::Pending &&
                 m_waitingThumbnails.size() < kWaitingThumbnails)
            m_waitingThumbnails.append(QUrl::fromLocalFile(item.localPath));
        else if (item.status.isInFlight())
            active.append(item);
    }
    // An item waiting for its retry is still on its way: the batch shows as running.
    m_uploading = m_engine->isUploading() || m_engine->isWaitingToRetry();
    m_restoredWaiting = m_engine->restoredWaitingCount();
    m_waitingForNetwork = m_engine->isWaitingForNetwork();
    m_active.setItems(std::move(active));
    m_failedItems.setItems(std::move(failed));
    if (m_tally.total == 0)
        m_expanded = false;
    if (isFinished())
        onBatchFinished(items);
    Q_EMIT changed();
    updateAnnouncement();
}

void UploadStatusPanelController::onBatchFinished(const QList<UploadItemModel> &items)
{
    const QString key = batchKey(items);
    if (m_tally.failed > 0 || m_reloadedBatch == key)
        return;
    m_reloadedBatch = key;
    // After the current frame: the event that finished the batch is still being delivered.
    QTimer::singleShot(0, this, [] { UserGroups::instance().announceChange(); });
    m_dismissTimer.start();
}

void UploadStatusPanelController::dismissIfAllDone()
{
    if (m_engine && m_engine->allDone())
        dismissAll();
}

void UploadStatusPanelController::updateAnnouncement()
{
    const Summary kind = summary();
    const int quarter = kind == Summary::Uploading ? static_cast<int>(progress() * 4) : -1;
    if (kind == m_announcedSummary && quarter == m_announcedQuarter &&
        m_waitingForNetwork == m_announcedOffline)
        return;
    m_announcedSummary = kind;
    m_announcedQuarter = quarter;
    m_announcedOffline = m_waitingForNetwork;
    const QString detail = summaryDetail();
    m_announcement = summaryText() + (detail.isEmpty() ? QString() : u", "_s + detail);
    Q_EMIT announcementChanged();
}

bool UploadStatusPanelController::isRecovery() const
{
    // Items a run before this one left waiting: nothing runs and none has an outcome yet. An
    // item waiting for its automatic retry is not one of them: it goes on by itself.
    return m_restoredWaiting > 0 && !m_uploading && !isFinished() && m_tally.done() == 0 &&
           m_tally.failed == 0;
}

UploadStatusPanelController::Summary UploadStatusPanelController::summary() const
{
    if (isRecovery())
        return Summary::Recovery;
    if (m_tally.total == 0)
        return m_history.rowCount() > 0 ? Summary::History : Summary::None;
    if (isFinished())
        return m_tally.failed == 0 ? Summary::Finished : Summary::FinishedWithFailures;
    return Summary::Uploading;
}

QString UploadStatusPanelController::summaryText() const
{
    switch (summary()) {
    case Summary::Recovery:
        return Counts::of(m_tally.total, u"photo"_s) + u" pending upload"_s;
    case Summary::History:
        return u"Recent Uploads"_s;
    case Summary::None:
        return {};
    case Summary::Finished:
        return QString::number(m_tally.completed) + u" completed"_s;
    case Summary::FinishedWithFailures:
        return QString::number(m_tally.done()) + u" completed"_s;
    case Summary::Uploading:
        if (m_waitingForNetwork)
            return kWaitingForNetwork;
        return photosDone();
    }
    return {};
}

QString UploadStatusPanelController::summaryDetail() const
{
    switch (summary()) {
    case Summary::Finished: {
        QStringList parts;
        if (m_tally.duplicates > 0)
            parts << QString::number(m_tally.duplicates) + u" skipped"_s;
        if (m_tally.cancelled > 0)
            parts << QString::number(m_tally.cancelled) + u" cancelled"_s;
        return parts.join(u" · "_s);
    }
    case Summary::FinishedWithFailures:
        return QString::number(m_tally.failed) + u" failed"_s;
    case Summary::Uploading:
        if (m_waitingForNetwork)
            return photosDone();
        return QString::number(static_cast<int>(progress() * 100)) + u'%';
    default:
        return {};
    }
}

QString UploadStatusPanelController::photosDone() const
{
    return QString::number(m_tally.done()) + u'/' + Counts::of(m_tally.total, u"photo"_s);
}

bool UploadStatusPanelController::showProgressBar() const
{
    return m_uploading || (m_tally.total > 0 && !isFinished());
}

QString UploadStatusPanelController::activeLabel() const
{
    const int count = activeCount();
    return count > 1 ? u"ACTIVE  ·  "_s + Counts::of(count, u"parallel slot"_s) : QString();
}

QString UploadStatusPanelController::waitingText() const
{
    return QString::number(m_tally.pending) + u" waiting in queue"_s;
}

bool UploadStatusPanelController::showHistory() const
{
    return m_history.rowCount() > 0 && (m_tally.total == 0 || isFinished());
}

QString UploadStatusPanelController::cancelQuestion() const
{
    return Counts::of(m_tally.remaining(), u"photo"_s) +
           u" still uploading. Cancel all remaining uploads?"_s;
}

QString UploadStatusPanelController::dismissQuestion() const
{
    if (m_tally.failed == 0)
        return u"Dismiss "_s + Counts::of(m_tally.total, u"completed upload"_s) +
               u" from this view?"_s;
    return u"Dismiss "_s + Counts::of(m_tally.total, u"upload"_s) + u"? "_s +
           Counts::of(m_tally.failed, u"failed item"_s) + u" will be discarded."_s;
}

void UploadStatusPanelController::continueUploads()
{
    if (m_engine)
        m_engine->resumeFromStorage();
}

void UploadStatusPanelController::cancelAll()
{
    if (m_engine)
        m_engine->cancelAll();
}

void UploadStatusPanelController::dismissAll()
{
    setExpanded(false);
    if (m_engine)
        m_engine->dismissAll();
}

void UploadStatusPanelController::retryAll()
{
    if (m_engine)
        m_engine->retryAllFailed();
}

void UploadStatusPanelController::retryItem(const QString &id)
{
    if (m_engine)
        m_engine->retryItem(id);
}

void UploadStatusPanelController::clearHistory()
{
    if (m_engine)
        m_engine->history().clear();
}

void UploadStatusPanelController::openGroup(const QString &groupId)
{
    Navigator::instance().push(AppPages::kGroupDetail, {{u"groupId"_s, groupId}});
}

void UploadStatusPanelController::showInExplorer(const QString &path)
{
    platform::FileLocation().reveal(path, this, [](bool shown) {
        if (!shown)
            AppToast::error(u"Could not open file location"_s);
    });
}
