#pragma once

#include "models/group_model.h"
#include "models/group_section.h"
#include "models/member_model.h"
#include "models/photo_model.h"
#include "services/group_photos.h"
#include "utils/owned_task.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <map>

#include <optional>

class UploadService;

/// The group page's body: the group again with the caller's own membership, the photo sections
/// and the folders that the caller's access level shows, and the favourite, hide and delete
/// switches the viewer offers. Sections are named by their name texts in QML. While open it
/// follows the upload engine (the upload button's busy state on every event, the sections and
/// folders reloaded once items of this group have completed) and the photo owner (switched
/// flags, new photos and folders announced by other screens).
class ClusterController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QStringList visibleSections READ visibleSectionNames NOTIFY changed)
    Q_PROPERTY(bool canSeeHidden READ canSeeHidden NOTIFY changed)
    Q_PROPERTY(bool canHidePhotos READ canHidePhotos NOTIFY changed)
    Q_PROPERTY(bool canUploadPhotos READ canUploadPhotos NOTIFY changed)
    Q_PROPERTY(bool hasSelfie READ hasSelfie NOTIFY changed)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY uploadProgressChanged)
    Q_PROPERTY(QVariantList folders READ folderValues NOTIFY changed)
    Q_PROPERTY(bool foldersLoading READ foldersLoading NOTIFY changed)
    /// Grows on every change of the sections, so bindings over `photosFor` and friends re-read.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    /// Photos a section's preview shows.
    static constexpr int kPreviewSize = 6;
    /// Completions closer together than this share one reload.
    static constexpr int kUploadReloadDelayMs = 300;

    explicit ClusterController(QObject *parent = nullptr);

    /// Reads `groupId` (absent gives "") and loads the page, sharing the frame's read of the group
    /// and membership; follows the process-wide upload engine and the photo owner.
    Q_INVOKABLE void onInit(const QVariantMap &routeArguments);
    /// Stops following the upload engine and the photo owner.
    Q_INVOKABLE void onClose();
    /// Follows `engine` instead: items that have already completed cause no reload.
    void watchUploads(UploadService &engine);
    Q_INVOKABLE void retry() { fetchAll().detach(); }

    /// Reads the group, the membership and the sections afresh.
    OwnedTask<> fetchAll();
    /// Reloads the visible sections.
    OwnedTask<> refreshAfterUpload();
    OwnedTask<> loadVisibleSections();
    OwnedTask<> loadSection(GroupSection section);
    OwnedTask<> loadFolders();

    /// Switches the flag through the photo owner; the sections follow its announcement.
    OwnedTask<> toggleFavourite(QString photoId);
    /// Only for members who may hide photos; otherwise nothing happens.
    OwnedTask<> toggleHidden(QString photoId);
    OwnedTask<> toggleDeleted(QString photoId);

    /// The photos of a section (absent sections read as empty).
    [[nodiscard]] QList<PhotoModel> photosFor(GroupSection section) const;
    [[nodiscard]] bool isSectionLoading(GroupSection section) const;
    [[nodiscard]] bool isSectionCollapsed(GroupSection section) const;
    void toggleCollapsed(GroupSection section);

    /// At most the first six photos of a section, for its preview.
    Q_INVOKABLE QVariantList previewFor(const QString &section) const;
    Q_INVOKABLE bool isSectionLoading(const QString &section) const;
    Q_INVOKABLE bool isSectionCollapsed(const QString &section) const;
    Q_INVOKABLE void toggleCollapsed(const QString &section);
    /// "1 photo", "12 photos".
    Q_INVOKABLE static QString photoCountText(int count);
    /// title, layout, icon, emptyTitle and emptyText of a section.
    Q_INVOKABLE static QVariantMap sectionMeta(const QString &section);
    /// Opens the section's full list, at the photo `index` when it is 0 or more.
    Q_INVOKABLE void openSection(const QString &section, int index = -1);
    Q_INVOKABLE void openFolder(const QString &folderId, const QString &folderName);
    /// Leads the user to the profile's selfie setup.
    Q_INVOKABLE void openSelfieFlow();
    /// The owner's "Upload Photo": unless the engine is busy, checks the group and the credits,
    /// then asks for the out-of-photos dialog or the upload action sheet.
    Q_INVOKABLE void uploadPhotos();
    /// The action sheet's choice: "takePhoto" and "choosePhoto" pick one file and open the
    /// upload screen with it; "choosePhotos" opens the upload screen on its own picker.
    Q_INVOKABLE void chooseUploadSource(const QString &choice);
    OwnedTask<> startUpload();
    OwnedTask<> pickOneAndOpenUpload();
    /// Opens the photo upload screen.
    void openUploadScreen(const QStringList &paths, bool autoPick);

    [[nodiscard]] const QString &groupId() const { return m_groupId; }
    [[nodiscard]] const std::optional<GroupModel> &group() const { return m_group; }
    [[nodiscard]] const std::optional<MemberModel> &member() const { return m_member; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] QList<GroupSection> visibleSections() const;
    [[nodiscard]] QStringList visibleSectionNames() const;
    [[nodiscard]] bool canSeeHidden() const { return m_member && m_member->canSeeAllPhotos(); }
    [[nodiscard]] bool canHidePhotos() const { return canSeeHidden(); }
    [[nodiscard]] bool canUploadPhotos() const
    {
        return m_member && m_member->accessLevel() == MemberAccessLevel::owner;
    }
    [[nodiscard]] bool hasSelfie() const;
    [[nodiscard]] bool isUploading() const;
    [[nodiscard]] const QList<GroupFolder> &folders() const { return m_folders; }
    [[nodiscard]] bool foldersLoading() const { return m_foldersLoading; }
    [[nodiscard]] int revision() const { return m_revision; }

Q_SIGNALS:
    void changed();
    /// Only the upload button re-reads: it fires on every event of the upload engine.
    void uploadProgressChanged();
    /// The page shows the "Not enough photos" dialog.
    void outOfPhotosRequested(int creditsRemaining);
    /// The page shows the upload action sheet.
    void uploadSheetRequested();

private:
    OwnedTask<> loadPage(bool mayShareLoad);
    void subscribeToOwners();
    void onPhotoFlagChanged(const QString &groupId, const QString &photoId, GroupPhotos::Flag flag,
                            bool value);
    /// The group row again (its photo count), then the visible sections.
    OwnedTask<> reloadAfterUploads();
    void onUploadEvent();
    /// Adds the group's completed items to those seen; true when there were new ones.
    bool noteCompletedUploads();
    /// Replaces the photo in every section that holds it by a copy with `changes`.
    void patchPhoto(const QString &photoId, const PhotoModel::Changes &changes);
    void notify();
    [[nodiscard]] QVariantList folderValues() const;

    QString m_groupId;
    std::optional<GroupModel> m_group;
    std::optional<MemberModel> m_member;
    bool m_isLoading = false;
    QString m_error;
    std::map<GroupSection, QList<PhotoModel>> m_sectionPhotos;
    std::map<GroupSection, bool> m_sectionLoading;
    std::map<GroupSection, bool> m_collapsed;
    QList<GroupFolder> m_folders;
    bool m_foldersLoading = false;
    int m_revision = 0;
    QPointer<UploadService> m_uploads;
    QMetaObject::Connection m_uploadSubscription;
    QSet<QString> m_completedUploads; ///< ids of this group's items seen completed
    QTimer m_uploadReloadTimer;
    QTimer m_sectionReloadTimer;
    QList<QMetaObject::Connection> m_ownerSubscriptions;
};
