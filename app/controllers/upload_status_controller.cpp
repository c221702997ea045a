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
    refresh();
}

void UploadStatusController::onClose()
{
    disconnect(m_subscription);
}

QList<UploadItemModel> UploadStatusController::allItems() const
{
    return m_engine ? m_engine->getAllItems() : QList<UploadItemModel>();
}

int UploadStatusController::statusGroup(const QString &status)
{
    if (UploadStatusStyle::isUploading(status))
        return 0;
    if (status == u"upload_failed"_s || status == u"face_failed"_s)
        return 1;
    if (status == u"processing"_s)
        return 2;
    if (status == u"pending"_s)
        return 3;
    return 4;
}

void UploadStatusController::refresh()
{
    const QList<UploadItemModel> items = allItems();
    m_total = static_cast<int>(items.size());
    m_uploading = m_done = m_uploadFailed = m_faceFailed = 0;
    QList<UploadItemModel> grid;
    for (const auto &item : items) {
        if (UploadStatusStyle::isUploading(item.status))
            ++m_uploading;
        else if (item.status == u"upload_failed"_s)
            ++m_uploadFailed;
        else if (item.status == u"face_failed"_s)
            ++m_faceFailed;
        if (item.status == u"completed"_s || item.status == u"duplicate"_s)
            ++m_done;
        else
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
    return m_total == 0 ? u"Start upload to see images here"_s : u"No pending or failed uploads"_s;
}

void UploadStatusController::retryUploadFailures()
{
    if (!m_engine)
        return;
    for (const auto &item : m_engine->getAllItems()) {
        if (item.status == u"upload_failed"_s)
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
    m_history.clear();
    Q_EMIT changed();
}

void UploadStatusController::openGroup(const QString &groupId)
{
    Navigator::instance().push(AppPages::kGroupDetail, {{u"groupId"_s, groupId}});
}

QString UploadStatusController::stepLabel(const QString &status)
{
    return UploadStatusStyle::stepLabel(status);
}

QString UploadStatusController::statusIcon(const QString &status)
{
    return UploadStatusStyle::statusIcon(status);
}

QColor UploadStatusController::statusColor(const QString &status)
{
    return UploadStatusStyle::statusColor(status);
}

QColor UploadStatusController::statusBgColor(const QString &status)
{
    return UploadStatusStyle::statusBgColor(status);
}
