#pragma once

#include "models/group_model.h"
#include "models/group_section.h"
#include "models/photo_model.h"

#include <supabase/http_client.h>

#include <QCoroTask>
#include <QList>
#include <QString>

/// The photo reads and flag switches of a group that the group page, the paged lists and the
/// viewer share. Rows become records here; failures are thrown on unchanged.
class GroupPhotos final
{
public:
    GroupPhotos() = delete;

    /// The reserved folder id that lists every photo of the group.
    [[nodiscard]] static bool isAllPhotos(const QString &folderId);

    /// A page of one photo section, each photo carrying the section's flag. `folders` has no
    /// photo list: asking for it throws std::logic_error.
    [[nodiscard]] static QCoro::Task<QList<PhotoModel>> sectionPage(QString groupId,
                                                                    GroupSection section, int limit,
                                                                    int offset,
                                                                    supabase::CancelToken cancel);
    /// A page of a folder, or of the whole group for the reserved "All Photos" id.
    [[nodiscard]] static QCoro::Task<QList<PhotoModel>> folderPage(QString groupId,
                                                                   QString folderId, int limit,
                                                                   int offset,
                                                                   supabase::CancelToken cancel);
    /// The group's folders as the service lists them (the reserved folder is not among them).
    [[nodiscard]] static QCoro::Task<QList<GroupFolder>> folders(QString groupId,
                                                                 supabase::CancelToken cancel);

    enum class Flag
    {
        favourite,
        hidden,
        deleted,
    };
    /// Switches the flag at the service; answers its new value (false when the answer does not
    /// carry a boolean under the flag's key).
    [[nodiscard]] static QCoro::Task<bool> toggle(Flag flag, QString photoId);
};
