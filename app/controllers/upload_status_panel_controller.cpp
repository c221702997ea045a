#include "controllers/upload_status_panel_controller.h"

#include "platform/file_location.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/upload_service.h"
#include "services/user_groups.h"
#include "utils/app_toast.h"
#include "utils/upload_status_style.h"

#include <QHash>

#include <map>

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

QString groupName(const UploadItemModel &item)
{
    if (item.groupName && !item.groupName->isEmpty())
        return *item.groupName;
    if (const auto group = UserGroups::instance().group(item.groupId))
        return group->name();
    return u"Unknown"_s;
}

/// One history record per group of a finished batch, in the order the groups first appear.
QList<UploadHistoryModel> historyOf(const QList<UploadItemModel> &items)
{
    struct Counts
    {
        qsizetype order = 0;
        QString name;
        int completed = 0;
        int duplicates = 0;
        int failed = 0;
        int total = 0;
    };
    QHash<QString, Counts> byGroup;
    for (const auto &item : items) {
        auto found = byGroup.find(item.groupId);
        if (found == byGroup.end())
            found = byGroup.insert(item.groupId, {byGroup.size(), groupName(item)});
        Counts &counts = *found;
        counts.total += 1;
        counts.completed += item.status == u"completed"_s ? 1 : 0;
        counts.duplicates += item.status == u"duplicate"_s ? 1 : 0;
        counts.failed += item.status == u"upload_failed"_s ? 1 : 0;
    }
    std::map<qsizetype, UploadHistoryModel> ordered;
    const QDateTime now = QDateTime::currentDateTime();
    for (auto it = byGroup.cbegin(); it != byGroup.cend(); ++it) {
        const Counts &c = it.value();
        ordered.emplace(c.order, UploadHistoryModel(it.key(), c.name, c.completed, c.duplicates,
                                                    c.failed, c.total, now));
    }
    QList<UploadHistoryModel> records;
    for (auto &[order, record] : ordered)
        records.append(std::move(record));
    return records;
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
    updateState();
}

void UploadStatusPanelController::onClose()
{
    disconnect(m_subscription);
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
    const bool wasFinished = isFinished();
    const int totalBefore = m_total;
    m_total = static_cast<int>(items.size());
    m_completed = m_duplicates = m_failed = m_cancelled = m_pending = 0;
    m_waitingThumbnails.clear();
    QList<UploadItemModel> active;
    QList<UploadItemModel> failed;
    for (const auto &item : items) {
        if (item.status == u"completed"_s) {
            ++m_completed;
        } else if (item.status == u"duplicate"_s) {
            ++m_duplicates;
        } else if (item.status == u"upload_failed"_s) {
            ++m_failed;
            failed.append(item);
        } else if (item.status == u"cancelled"_s) {
            ++m_cancelled;
        } else if (item.status == u"pending"_s) {
            ++m_pending;
            if (m_waitingThumbnails.size() < kWaitingThumbnails)
                m_waitingThumbnails.append(QUrl::fromLocalFile(item.localPath));
        } else if (UploadStatusStyle::isInProgress(item.status)) {
            active.append(item);
        }
    }
    m_uploading = m_engine->isUploading();
    m_active.setItems(std::move(active));
    m_failedItems.setItems(std::move(failed));
    // The status screen may have cleared the history meanwhile.
    if (m_total != totalBefore || isFinished() != wasFinished)
        m_history.reload();
    if (m_total == 0)
        m_expanded = false;
    if (isFinished())
        onBatchFinished(items);
    Q_EMIT changed();
    updateAnnouncement();
}

void UploadStatusPanelController::onBatchFinished(const QList<UploadItemModel> &items)
{
    const QString key = batchKey(items);
    if (m_recordedBatch != key) {
        m_recordedBatch = key;
        // The store holds it in memory at once; a failed write only loses the entry on disk.
        [[maybe_unused]] auto write = UploadHistoryListModel::append(historyOf(items));
        m_history.reload();
    }
    if (m_failed > 0 || m_reloadedBatch == key)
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
    if (kind == m_announcedSummary && quarter == m_announcedQuarter)
        return;
    m_announcedSummary = kind;
    m_announcedQuarter = quarter;
    const QString detail = summaryDetail();
    m_announcement = summaryText() + (detail.isEmpty() ? QString() : u", "_s + detail);
    Q_EMIT announcementChanged();
}

bool UploadStatusPanelController::isFinished() const
{
    return m_total > 0 && m_completed + m_duplicates + m_failed + m_cancelled == m_total;
}

bool UploadStatusPanelController::isRecovery() const
{
    return !m_uploading && !isFinished() && m_completed == 0 && m_duplicates == 0 &&
           m_failed == 0 && m_total > 0;
}

double UploadStatusPanelController::progress() const
{
    return m_total == 0 ? 0.0 : double(m_completed + m_duplicates) / m_total;
}

UploadStatusPanelController::Summary UploadStatusPanelController::summary() const
{
    if (isRecovery())
        return Summary::Recovery;
    if (m_total == 0)
        return m_history.rowCount() > 0 ? Summary::History : Summary::None;
    if (isFinished())
        return m_failed == 0 ? Summary::Finished : Summary::FinishedWithFailures;
    return Summary::Uploading;
}

QString UploadStatusPanelController::summaryText() const
{
    switch (summary()) {
    case Summary::Recovery:
        return QString::number(m_total) + u" photos pending upload"_s;
    case Summary::History:
        return u"Recent Uploads"_s;
    case Summary::None:
        return {};
    case Summary::Finished:
        return QString::number(m_completed) + u" completed"_s;
    case Summary::FinishedWithFailures:
        return QString::number(m_completed + m_duplicates) + u" completed"_s;
    case Summary::Uploading:
        return QString::number(m_completed + m_duplicates) + u'/' + QString::number(m_total) +
               u" photos"_s;
    }
    return {};
}

QString UploadStatusPanelController::summaryDetail() const
{
    switch (summary()) {
    case Summary::Finished: {
        QStringList parts;
        if (m_duplicates > 0)
            parts << QString::number(m_duplicates) + u" skipped"_s;
        if (m_cancelled > 0)
            parts << QString::number(m_cancelled) + u" cancelled"_s;
        return parts.join(u" · "_s);
    }
    case Summary::FinishedWithFailures:
        return QString::number(m_failed) + u" failed"_s;
    case Summary::Uploading:
        return QString::number(static_cast<int>(progress() * 100)) + u'%';
    default:
        return {};
    }
}

bool UploadStatusPanelController::showProgressBar() const
{
    return m_uploading || (m_total > 0 && !isFinished());
}

QString UploadStatusPanelController::activeLabel() const
{
    const int count = activeCount();
    return count > 1 ? u"ACTIVE  ·  "_s + UploadStatusStyle::counted(count, u"parallel slot"_s)
                     : QString();
}

QString UploadStatusPanelController::waitingText() const
{
    return QString::number(m_pending) + u" waiting in queue"_s;
}

bool UploadStatusPanelController::showHistory() const
{
    return m_history.rowCount() > 0 && (m_total == 0 || isFinished());
}

QString UploadStatusPanelController::cancelQuestion() const
{
    const int remaining = m_total - m_completed - m_duplicates;
    return UploadStatusStyle::counted(remaining, u"photo"_s) +
           u" still uploading. Cancel all remaining uploads?"_s;
}

QString UploadStatusPanelController::dismissQuestion() const
{
    if (m_failed == 0)
        return u"Dismiss "_s + UploadStatusStyle::counted(m_total, u"completed upload"_s) +
               u" from this view?"_s;
    return u"Dismiss "_s + UploadStatusStyle::counted(m_total, u"upload"_s) + u"? "_s +
           UploadStatusStyle::counted(m_failed, u"failed item"_s) + u" will be discarded."_s;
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
    m_history.clear();
    updateState();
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
