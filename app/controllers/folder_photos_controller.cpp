/*
 * Supplies the folder-specific parts of a paged photo list. readArguments() stores the folder id,
 * and that id then decides what fetchPage() loads, whether the list counts as the whole group, and
 * which error text is given.
 */
#include "controllers/folder_photos_controller.h"

#include "services/group_photos.h"
#include "services/watermark_service.h"

using namespace Qt::Literals::StringLiterals;

FolderPhotosController::FolderPhotosController(QObject *parent)
    : PagedPhotoListController(parent)
{}

void FolderPhotosController::readArguments(const QVariantMap &routeArguments)
{
    // An absent folderId becomes "", which missingListError() answers with "Folder not found". The
    // name falls back to "Folder" only when its key is absent; a present but empty name stays
    // empty.
    m_folderId = routeArguments.value(u"folderId"_s).toString();
    m_folderName = routeArguments.contains(u"folderName"_s)
                       ? routeArguments.value(u"folderName"_s).toString()
                       : u"Folder"_s;
}

bool FolderPhotosController::isAllPhotos() const
{
    return GroupPhotos::isAllPhotos(m_folderId);
}

QCoro::Task<QList<PhotoModel>> FolderPhotosController::fetchPage(int offset,
                                                                 supabase::CancelToken cancel)
{
    return GroupPhotos::folderPage(m_groupId, m_folderId, kPageSize, offset, std::move(cancel));
}

QString FolderPhotosController::missingListError() const
{
    return m_folderId.isEmpty() ? u"Folder not found"_s : QString();
}

QString FolderPhotosController::logTag() const
{
    return u"[Folder]"_s;
}

void FolderPhotosController::pageArrived()
{
    [[maybe_unused]] auto prefetching = WatermarkService::prefetchForGroup(photos()->photos());
}
