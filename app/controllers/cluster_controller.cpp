#include "controllers/cluster_controller.h"

#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/camera_service.h"
#include "services/group_photos.h"
#include "services/plan_summary.h"
#include "services/storage_service.h"
#include "services/upload_service.h"
#include "services/user_groups.h"
#include "utils/app_exception.h"
#include "utils/app_toast.h"
#include "utils/counts.h"
#include "utils/error_mapper.h"

#include <QLoggingCategory>

#include <array>
#include <vector>

Q_LOGGING_CATEGORY(lcCluster, "lumivast.cluster")

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::array kPhotoSections{GroupSection::myPhotos, GroupSection::myFavourites,
                                    GroupSection::hiddenPhotos, GroupSection::deletedPhotos};

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

ClusterController::ClusterController(QObject *parent)
    : QObject(parent)
{
    for (GroupSection section : kPhotoSections) {
        m_sectionPhotos[section] = {};
        m_sectionLoading[section] = false;
    }
    m_collapsed = {{GroupSection::myPhotos, false},
                   {GroupSection::myFavourites, true},
                   {GroupSection::folders, false},
                   {GroupSection::hiddenPhotos, true},
                   {GroupSection::deletedPhotos, true}};
    m_uploadReloadTimer.setSingleShot(true);
    m_uploadReloadTimer.setInterval(kUploadReloadDelayMs);
    connect(&m_uploadReloadTimer, &QTimer::timeout, this,
            [this] { reloadAfterUploads().detach(); });
    m_sectionReloadTimer.setSingleShot(true);
    m_sectionReloadTimer.setInterval(kUploadReloadDelayMs);
    connect(&m_sectionReloadTimer, &QTimer::timeout, this,
            [this] { loadVisibleSections().detach(); });
}

void ClusterController::onInit(const QVariantMap &routeArguments)
{
    m_groupId = routeArguments.value(u"groupId"_s).toString();
    loadPage(true).detach();
    watchUploads(UploadService::instance());
    subscribeToOwners();
}

void ClusterController::onClose()
{
    disconnect(m_uploadSubscription);
    m_uploads = nullptr;
    m_uploadReloadTimer.stop();
    m_sectionReloadTimer.stop();
    for (const QMetaObject::Connection &subscription : std::as_const(m_ownerSubscriptions))
        disconnect(subscription);
    m_ownerSubscriptions.clear();
}

void ClusterController::subscribeToOwners()
{
    auto &photos = GroupPhotos::instance();
    m_ownerSubscriptions = {
        connect(&photos, &GroupPhotos::photoFlagChanged, this,
                &ClusterController::onPhotoFlagChanged),
        connect(&photos, &GroupPhotos::photosAdded, this,
                [this](const QString &groupId) {
                    if (groupId == m_groupId)
                        m_sectionReloadTimer.start();
                }),
        connect(&photos, &GroupPhotos::foldersChanged, this,
                [this](const QString &groupId) {
                    if (groupId == m_groupId)
                        loadFolders().detach();
                }),
    };
}

void ClusterController::onPhotoFlagChanged(const QString &groupId, const QString &photoId,
                                           GroupPhotos::Flag flag, bool value)
{
    if (groupId != m_groupId)
        return;
    switch (flag) {
    case GroupPhotos::Flag::favourite:
        patchPhoto(photoId, {.isFavourite = value});
        loadSection(GroupSection::myFavourites).detach();
        return;
    case GroupPhotos::Flag::hidden:
        patchPhoto(photoId, {.isHidden = value});
        break;
    case GroupPhotos::Flag::deleted:
        patchPhoto(photoId, {.isDeleted = value});
        break;
    }
    // The photo moves between sections; several switches in a row share one reload.
    notify();
    m_sectionReloadTimer.start();
}

void ClusterController::watchUploads(UploadService &engine)
{
    disconnect(m_uploadSubscription);
    m_uploads = &engine;
    m_completedUploads.clear();
    noteCompletedUploads(); // what completed before the page opened is in its first load
    m_uploadSubscription =
        connect(&engine, &UploadService::statusStream, this, &ClusterController::onUploadEvent);
    Q_EMIT uploadProgressChanged();
}

bool ClusterController::isUploading() const
{
    return m_uploads && m_uploads->isUploading();
}

bool ClusterController::noteCompletedUploads()
{
    bool added = false;
    for (const UploadItemModel &item : m_uploads->getItemsForGroup(m_groupId)) {
        if (item.status == UploadStatus::Completed && !m_completedUploads.contains(item.id)) {
            m_completedUploads.insert(item.id);
            added = true;
        }
    }
    return added;
}

void ClusterController::onUploadEvent()
{
    if (!m_uploads)
        return;
    Q_EMIT uploadProgressChanged();
    // Progress events change nothing the sections show; a completed photo does.
    if (noteCompletedUploads())
        m_uploadReloadTimer.start();
}

OwnedTask<> ClusterController::reloadAfterUploads()
{
    qCDebug(lcCluster).noquote() << u"[Cluster] uploads completed, reloading sections"_s;
    try {
        auto reading = UserGroups::instance().fetchGroup(m_groupId, Lifetime::cancelToken(this));
        m_group = co_await std::move(reading);
    } catch (const std::exception &error) {
        // The count of "All Photos" stays as it was; the sections still reload.
        qCDebug(lcCluster).noquote() << u"[Cluster] group reload failed: "_s + errorText(error);
    }
    auto loading = loadVisibleSections();
    co_await loading;
}

void ClusterController::notify()
{
    ++m_revision;
    Q_EMIT changed();
}

QList<GroupSection> ClusterController::visibleSections() const
{
    QList<GroupSection> sections{GroupSection::myPhotos, GroupSection::myFavourites};
    if (canSeeHidden())
        sections << GroupSection::hiddenPhotos << GroupSection::deletedPhotos
                 << GroupSection::folders;
    return sections;
}

QStringList ClusterController::visibleSectionNames() const
{
    QStringList names;
    for (GroupSection section : visibleSections())
        names << groupSectionName(section);
    return names;
}

bool ClusterController::hasSelfie() const
{
    const auto user = StorageService::getUserData();
    return user && !user->value(u"selfie_face_id"_s).toString().isEmpty();
}

OwnedTask<> ClusterController::fetchAll()
{
    auto loading = loadPage(false);
    co_await loading;
}

OwnedTask<> ClusterController::loadPage(bool mayShareLoad)
{
    if (m_groupId.isEmpty()) {
        m_error = u"Group not found"_s;
        notify();
        co_return;
    }
    m_isLoading = true;
    m_error.clear();
    notify();
    try {
        // The page's frame has just asked for the same group and membership: one read serves
        // both.
        const UserGroups::GroupPageLoad load =
            UserGroups::instance().loadGroupPage(m_groupId, mayShareLoad);
        const UserGroups::GroupPage page = co_await *load;
        m_group = page.group;
        m_member = page.memberOrThrow();
        auto loadingSections = loadVisibleSections();
        co_await loadingSections;
    } catch (const std::exception &error) {
        qCDebug(lcCluster).noquote() << u"[Cluster] fetchAll error: "_s + errorText(error);
        m_error = ErrorMapper::friendly(error);
    }
    m_isLoading = false;
    notify();
}

OwnedTask<> ClusterController::refreshAfterUpload()
{
    auto loading = loadVisibleSections();
    co_await loading;
}

OwnedTask<> ClusterController::loadVisibleSections()
{
    // Started together; each section shows as soon as its own reply is in.
    std::vector<OwnedTask<>> loads;
    for (GroupSection section : visibleSections()) {
        if (section == GroupSection::folders)
            loads.push_back(loadFolders());
        else
            loads.push_back(loadSection(section));
    }
    for (auto &load : loads)
        co_await load;
}

OwnedTask<> ClusterController::loadSection(GroupSection section)
{
    if (section == GroupSection::folders)
        throw std::logic_error("Use loadFolders for the folders section");
    m_sectionLoading[section] = true;
    notify();
    try {
        auto reading = GroupPhotos::sectionPage(m_groupId, section, kPreviewSize, 0,
                                                Lifetime::cancelToken(this));
        m_sectionPhotos[section] = co_await std::move(reading);
    } catch (const std::exception &error) {
        qCDebug(lcCluster).noquote() << u"[Cluster] section "_s + groupSectionName(section) +
                                            u" load failed: "_s + errorText(error);
        m_sectionPhotos[section] = {};
    }
    m_sectionLoading[section] = false;
    notify();
}

OwnedTask<> ClusterController::loadFolders()
{
    m_foldersLoading = true;
    notify();
    const GroupFolder allPhotos = GroupFolder::allPhotos(m_group ? m_group->photoCount() : 0);
    try {
        auto reading = GroupPhotos::folders(m_groupId, Lifetime::cancelToken(this));
        const QList<GroupFolder> folders = co_await std::move(reading);
        m_folders = QList<GroupFolder>{allPhotos} + folders;
    } catch (const std::exception &error) {
        qCDebug(lcCluster).noquote() << u"[Cluster] folders load failed: "_s + errorText(error);
        m_folders = {allPhotos};
    }
    m_foldersLoading = false;
    notify();
}

OwnedTask<> ClusterController::toggleFavourite(QString photoId)
{
    auto switching =
        GroupPhotos::instance().switchFlag(GroupPhotos::Flag::favourite, m_groupId, photoId);
    co_await std::move(switching);
}

OwnedTask<> ClusterController::toggleHidden(QString photoId)
{
    if (!canHidePhotos())
        co_return;
    auto switching =
        GroupPhotos::instance().switchFlag(GroupPhotos::Flag::hidden, m_groupId, photoId);
    co_await std::move(switching);
}

OwnedTask<> ClusterController::toggleDeleted(QString photoId)
{
    if (!canHidePhotos())
        co_return;
    auto switching =
        GroupPhotos::instance().switchFlag(GroupPhotos::Flag::deleted, m_groupId, photoId);
    co_await std::move(switching);
}

void ClusterController::patchPhoto(const QString &photoId, const PhotoModel::Changes &changes)
{
    for (auto &[section, photos] : m_sectionPhotos) {
        for (PhotoModel &photo : photos) {
            if (photo.photoId() == photoId) {
                photo = photo.copyWith(changes);
                break;
            }
        }
    }
}

QList<PhotoModel> ClusterController::photosFor(GroupSection section) const
{
    const auto found = m_sectionPhotos.find(section);
    return found == m_sectionPhotos.end() ? QList<PhotoModel>{} : found->second;
}

bool ClusterController::isSectionLoading(GroupSection section) const
{
    if (section == GroupSection::folders)
        return m_foldersLoading;
    const auto found = m_sectionLoading.find(section);
    return found != m_sectionLoading.end() && found->second;
}

bool ClusterController::isSectionCollapsed(GroupSection section) const
{
    const auto found = m_collapsed.find(section);
    return found != m_collapsed.end() && found->second;
}

void ClusterController::toggleCollapsed(GroupSection section)
{
    m_collapsed[section] = !isSectionCollapsed(section);
    notify();
}

QVariantList ClusterController::previewFor(const QString &section) const
{
    QVariantList preview;
    for (const PhotoModel &photo : photosFor(groupSectionFromName(section)).mid(0, kPreviewSize))
        preview.append(QVariant::fromValue(photo));
    return preview;
}

bool ClusterController::isSectionLoading(const QString &section) const
{
    return isSectionLoading(groupSectionFromName(section));
}

bool ClusterController::isSectionCollapsed(const QString &section) const
{
    return isSectionCollapsed(groupSectionFromName(section));
}

void ClusterController::toggleCollapsed(const QString &section)
{
    toggleCollapsed(groupSectionFromName(section));
}

QString ClusterController::photoCountText(int count)
{
    return Counts::of(count, u"photo"_s);
}

QVariantMap ClusterController::sectionMeta(const QString &section)
{
    switch (groupSectionFromName(section)) {
    case GroupSection::myPhotos:
        return {{u"title"_s, u"My Photos"_s},
                {u"layout"_s, u"memories"_s},
                {u"icon"_s, u"face"_s},
                {u"emptyTitle"_s, u"No matches yet"_s},
                {u"emptyText"_s, u"Photos matching your profile selfie will appear here."_s}};
    case GroupSection::myFavourites:
        return {{u"title"_s, u"My Favourites"_s},
                {u"layout"_s, u"pinned"_s},
                {u"icon"_s, u"favorite_border"_s},
                {u"emptyTitle"_s, u"No favourites"_s},
                {u"emptyText"_s, u"Tap the heart on any photo to save it here."_s}};
    case GroupSection::folders:
        return {{u"title"_s, u"Folders"_s},
                {u"layout"_s, u"folders"_s},
                {u"icon"_s, u"folder"_s},
                {u"emptyTitle"_s, u"No folders yet"_s},
                {u"emptyText"_s, u"Folders created inside this group will appear here."_s}};
    case GroupSection::hiddenPhotos:
        return {{u"title"_s, u"Hidden Photos"_s},
                {u"layout"_s, u"grid"_s},
                {u"icon"_s, u"visibility_off"_s},
                {u"emptyTitle"_s, u"Nothing hidden"_s},
                {u"emptyText"_s, u"Photos you hide are stored here and are invisible to every "
                                 u"other member of the group."_s}};
    case GroupSection::deletedPhotos:
        return {{u"title"_s, u"Recently Deleted"_s},
                {u"layout"_s, u"people"_s},
                {u"icon"_s, u"delete"_s},
                {u"emptyTitle"_s, u"Nothing deleted"_s},
                {u"emptyText"_s, u"Deleted photos land here. You can restore them."_s}};
    }
    return {};
}

void ClusterController::openSection(const QString &section, int index)
{
    const GroupSection parsed = groupSectionFromName(section);
    if (parsed == GroupSection::folders)
        return;
    QVariantMap arguments{{u"groupId"_s, m_groupId},
                          {u"section"_s, groupSectionName(parsed)},
                          {u"title"_s, sectionMeta(section).value(u"title"_s)}};
    if (index >= 0)
        arguments.insert(u"initialIndex"_s, index);
    Navigator::instance().push(AppPages::kSectionViewAll, arguments);
}

void ClusterController::openFolder(const QString &folderId, const QString &folderName)
{
    Navigator::instance().push(
        AppPages::kFolderPhotos,
        {{u"groupId"_s, m_groupId}, {u"folderId"_s, folderId}, {u"folderName"_s, folderName}});
}

void ClusterController::openSelfieFlow()
{
    Navigator::instance().popUntil(AppPages::kHome);
    Navigator::instance().push(AppPages::kProfile, {{u"promptSelfie"_s, true}});
}

QVariantList ClusterController::folderValues() const
{
    QVariantList values;
    for (const GroupFolder &folder : m_folders)
        values.append(QVariant::fromValue(folder));
    return values;
}

void ClusterController::uploadPhotos()
{
    startUpload().detach();
}

OwnedTask<> ClusterController::startUpload()
{
    if (isUploading())
        co_return;
    if (!m_group) {
        AppToast::error(u"Failed to load group details"_s, u"Error"_s);
        co_return;
    }
    if (!canUploadPhotos()) {
        AppToast::error(u"Only the group owner can upload photos"_s);
        co_return;
    }
    // Any failure of the check lets the upload go on: the service refuses what it must.
    std::optional<int> outOfPhotos;
    try {
        auto reading = PlanSummary::instance().refresh(Lifetime::cancelToken(this));
        const std::optional<UserPlanModel> plan = co_await std::move(reading);
        if (plan && plan->creditsRemaining() < 1)
            outOfPhotos = plan->creditsRemaining();
    } catch (const std::exception &error) {
        qCDebug(lcCluster).noquote() << u"[Cluster] plan check failed:"_s << errorText(error);
    }
    if (outOfPhotos)
        Q_EMIT outOfPhotosRequested(*outOfPhotos);
    else
        Q_EMIT uploadSheetRequested();
}

void ClusterController::chooseUploadSource(const QString &choice)
{
    if (choice == u"choosePhotos"_s)
        openUploadScreen({}, true);
    else if (choice == u"takePhoto"_s || choice == u"choosePhoto"_s)
        pickOneAndOpenUpload().detach();
}

OwnedTask<> ClusterController::pickOneAndOpenUpload()
{
    auto picking = CameraService::pickSingleImageFromCamera();
    const std::optional<QString> picked = co_await std::move(picking);
    if (picked)
        openUploadScreen({*picked}, false);
}

void ClusterController::openUploadScreen(const QStringList &paths, bool autoPick)
{
    Navigator::instance().push(AppPages::kPhotoUpload,
                               {{u"groupId"_s, m_groupId},
                                {u"group"_s, m_group ? QVariant::fromValue(*m_group) : QVariant()},
                                {u"initialImagePaths"_s, paths},
                                {u"autoPickOnInit"_s, autoPick},
                                {u"autoPickType"_s, u"image"_s}});
}
