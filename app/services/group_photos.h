#pragma once

#include "models/group_model.h"
#include "models/group_section.h"
#include "models/photo_model.h"

#include <supabase/http_client.h>

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

/// The photo reads and flag switches of a group that the group page, the paged lists and the
/// viewer share. Rows become records here; reads throw their failures on unchanged. Changes made
/// through it, or announced to it (new photos, new folders), are signalled so every open screen
/// of the group follows. UI thread only.
class GroupPhotos final : public QObject
{
    Q_OBJECT

public:
    [[nodiscard]] static GroupPhotos &instance();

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
    Q_ENUM(Flag)
    /// Switches the flag at the service; answers its new value (false when the answer does not
    /// carry a boolean under the flag's key).
    [[nodiscard]] static QCoro::Task<bool> toggle(Flag flag, QString photoId);

    /// Switches the flag of a photo of `groupId` and announces the new value with
    /// `photoFlagChanged`. It finishes even when the screen that asked has closed; a failure is
    /// shown to the user as a toast. Answers whether the switch went through.
    QCoro::Task<bool> switchFlag(Flag flag, QString groupId, QString photoId);

    /// New photos of the group are at the service (uploads were started or have completed).
    void announcePhotos(const QString &groupId) { Q_EMIT photosAdded(groupId); }
    /// The group's folders changed at the service.
    void announceFolders(const QString &groupId) { Q_EMIT foldersChanged(groupId); }

Q_SIGNALS:
    void photoFlagChanged(const QString &groupId, const QString &photoId, GroupPhotos::Flag flag,
                          bool value);
    void photosAdded(const QString &groupId);
    void foldersChanged(const QString &groupId);

private:
    GroupPhotos() = default;
};
