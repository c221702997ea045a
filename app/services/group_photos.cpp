#include "services/group_photos.h"

#include "models/row_reader.h"
#include "services/supabase_service.h"
#include "utils/app_toast.h"
#include "utils/error_mapper.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

QString sectionRpc(GroupSection section)
{
    switch (section) {
    case GroupSection::myPhotos:
        return u"get_my_photos_in_group"_s;
    case GroupSection::myFavourites:
        return u"get_my_favourites_in_group"_s;
    case GroupSection::hiddenPhotos:
        return u"get_hidden_photos_in_group"_s;
    case GroupSection::deletedPhotos:
        return u"get_deleted_photos_in_group"_s;
    case GroupSection::folders:
        break;
    }
    throw std::logic_error("Folders do not use the section photo procedures");
}

} // namespace

GroupPhotos &GroupPhotos::instance()
{
    static auto *shared = new GroupPhotos;
    return *shared;
}

bool GroupPhotos::isAllPhotos(const QString &folderId)
{
    return folderId == GroupFolder::kAllPhotosId;
}

QCoro::Task<QList<PhotoModel>> GroupPhotos::sectionPage(QString groupId, GroupSection section,
                                                        int limit, int offset,
                                                        supabase::CancelToken cancel)
{
    const QString rpc = sectionRpc(section);
    auto call = SupabaseService::instance().rpc(
        rpc, {{u"p_group_id"_s, groupId}, {u"p_limit"_s, limit}, {u"p_offset"_s, offset}}, cancel);
    const QJsonValue reply = co_await std::move(call);
    QList<PhotoModel> photos = recordsFromJson<PhotoModel>(reply);
    for (PhotoModel &photo : photos)
        photo = photo.withSectionFlag(section);
    co_return photos;
}

QCoro::Task<QList<PhotoModel>> GroupPhotos::folderPage(QString groupId, QString folderId, int limit,
                                                       int offset, supabase::CancelToken cancel)
{
    const bool all = isAllPhotos(folderId);
    OrderedParams params{{all ? u"p_group_id"_s : u"p_folder_id"_s, all ? groupId : folderId},
                         {u"p_limit"_s, limit},
                         {u"p_offset"_s, offset}};
    auto call = SupabaseService::instance().rpc(
        all ? u"get_all_group_photos"_s : u"get_photos_in_folder"_s, std::move(params), cancel);
    const QJsonValue reply = co_await std::move(call);
    co_return recordsFromJson<PhotoModel>(reply);
}

QCoro::Task<QList<GroupFolder>> GroupPhotos::folders(QString groupId, supabase::CancelToken cancel)
{
    auto call = SupabaseService::instance().rpc(u"get_folders_in_group"_s,
                                                {{u"p_group_id"_s, groupId}}, cancel);
    const QJsonValue reply = co_await std::move(call);
    co_return recordsFromJson<GroupFolder>(reply);
}

QCoro::Task<bool> GroupPhotos::toggle(Flag flag, QString photoId)
{
    QString rpc;
    QString key;
    switch (flag) {
    case Flag::favourite:
        rpc = u"toggle_photo_favourite"_s;
        key = u"is_favourite"_s;
        break;
    case Flag::hidden:
        rpc = u"toggle_photo_hidden"_s;
        key = u"is_hidden"_s;
        break;
    case Flag::deleted:
        rpc = u"toggle_photo_deleted"_s;
        key = u"is_deleted"_s;
        break;
    }
    auto call = SupabaseService::instance().rpc(rpc, {{u"p_photo_id"_s, photoId}});
    const QJsonValue reply = co_await std::move(call);
    const QJsonValue value = reply.toObject().value(key);
    co_return value.isBool() && value.toBool();
}

QCoro::Task<bool> GroupPhotos::switchFlag(Flag flag, QString groupId, QString photoId)
{
    try {
        auto toggling = toggle(flag, photoId);
        const bool value = co_await std::move(toggling);
        Q_EMIT photoFlagChanged(groupId, photoId, flag, value);
        co_return true;
    } catch (const std::exception &error) {
        AppToast::error(ErrorMapper::friendly(error));
    }
    co_return false;
}
