#include "controllers/upload_status_controller.h"

#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/upload_service.h"
#include "utils/upload_status_style.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

UploadStatusController::UploadStatusController(QObject *parent)
    : UploadStatusController(UploadService::instance(), parent)
{}

UploadStatusController::UploadStatusController(UploadService &engine, QObject *parent)
    : QObject(parent)
    , m_engine(&engine)
{}

void UploadStatusController::onInit(const QVariantMap &routeArguments)
{
    Q_UNUSED(routeArguments);
    if (!m_engine)
        return;
    m_history.reload();
    m_subscription =
        connect(m_engine, &UploadService::statusStream, this, &UploadStatusController::refresh);
    m_historySubscription = connect(&m_engine->history(), &UploadHistory::changed, this, [this] {
        m_history.reload();
        Q_EMIT changed();
    });
    refresh();
}

void UploadStatusController::onClose()
{
    disconnect(m_subscription);
    disconnect(m_historySubscription);
}

QList<UploadItemModel> UploadStatusController::allItems() const
{
    return m_engine ? m_engine->getAllItems() : QList<UploadItemModel>();
}

int UploadStatusController::statusGroup(UploadStatus status)
{
    if (status.isUploading())
        return 0;
    switch (status.value()) {
    case UploadStatus::UploadFailed:
    case UploadStatus::FaceFailed:
        return 1;
    case UploadStatus::Processing:
        return 2;
    case UploadStatus::Pending:
        return 3;
    default:
        return 4;
    }
}

void UploadStatusController::refresh()
{
    const QList<UploadItemModel> items = allItems();
    m_tally = UploadTally::of(items);
    m_waitingForNetwork = m_engine && m_engine->isWaitingForNetwork();
    QList<UploadItemModel> grid;
    for (const auto &item : items) {
        if (!item.status.isInGroup())
            grid.append(item);
    }
    // The engine lists them oldest first already: a stable sort keeps that within a group.
    std::stable_sort(grid.begin(), grid.end(), [](const auto &a, const auto &b) {
        return statusGroup(a.status) < statusGroup(b.status);
    });
    m_grid.setItems(std::move(grid));
    Q_EMIT changed();
}

QString UploadStatusController::gridEmptyText() const
{
    return m_tally.total == 0 ? u"Start upload to see images here"_s
                              : u"No pending or failed uploads"_s;
}

void UploadStatusController::retryUploadFailures()
{
    if (!m_engine)
        return;
    for (const auto &item : m_engine->getAllItems()) {
        if (item.status == UploadStatus::UploadFailed)
            m_engine->retryItem(item.id);
    }
}

void UploadStatusController::clearUploadFailures()
{
    if (m_engine)
        m_engine->clearFailed();
}

void UploadStatusController::clearHistory()
{
    if (m_engine)
        m_engine->history().clear();
}

void UploadStatusController::openGroup(const QString &groupId)
{
    Navigator::instance().push(AppPages::kGroupDetail, {{u"groupId"_s, groupId}});
}

QString UploadStatusController::stepLabel(UploadStatus status)
{
    return UploadStatusStyle::stepLabel(status);
}

QString UploadStatusController::statusIcon(UploadStatus status)
{
    return UploadStatusStyle::statusIcon(status);
}

QColor UploadStatusController::statusColor(UploadStatus status)
{
    return UploadStatusStyle::statusColor(status);
}

QColor UploadStatusController::statusBgColor(UploadStatus status)
{
    return UploadStatusStyle::statusBgColor(status);
}
