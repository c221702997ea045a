#pragma once

#include "controllers/upload_draft.h"
#include "models/group_model.h"
#include "models/upload_item_model.h"
#include "utils/owned_task.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

class UploadService;

/// The dashboard's upload side panel for one group: collects photos into its draft's buckets
/// (picked files and folders, drops), checks the credits and starts the draft. The panel may
/// close only while none of the group's items in the engine is still on its way.
class DesktopUploadController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId NOTIFY changed)
    Q_PROPERTY(QString groupName READ groupName NOTIFY changed)
    Q_PROPERTY(QVariantList buckets READ bucketValues NOTIFY changed)
    Q_PROPERTY(QString activeBucketId READ activeBucketId NOTIFY changed)
    Q_PROPERTY(QStringList visibleBucketPaths READ visibleBucketPaths NOTIFY changed)
    Q_PROPERTY(int photoCount READ photoCount NOTIFY changed)
    Q_PROPERTY(QString photoCountText READ photoCountText NOTIFY changed)
    Q_PROPERTY(QString uploadButtonText READ uploadButtonText NOTIFY changed)
    Q_PROPERTY(int creditsRemaining READ creditsRemaining NOTIFY changed)
    Q_PROPERTY(bool limitsLoaded READ limitsLoaded NOTIFY changed)
    Q_PROPERTY(bool isPicking READ isPicking NOTIFY changed)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY changed)
    Q_PROPERTY(bool isStarting READ isStarting NOTIFY changed)
    Q_PROPERTY(bool canClose READ canClose NOTIFY changed)
    Q_PROPERTY(QString destinationLabel READ destinationLabel NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString dropText READ dropText NOTIFY changed)

public:
    /// Credits assumed when the plan summary cannot be read: the service has the last word.
    static constexpr int kUnknownCredits = 999;
    static inline const QString kNoCredits = QStringLiteral("No upload credits remaining");
    static inline const QString kPickFailed = QStringLiteral("Failed to pick files");
    static inline const QString kStartFailed = QStringLiteral("Failed to start upload");

    explicit DesktopUploadController(QObject *parent = nullptr);

    /// Reads "group" (a GroupModel or its JSON map) and "groupId", seeds the buckets with the
    /// group's folders, follows the app's upload engine and loads the credits.
    Q_INVOKABLE void onInit(const QVariantMap &arguments);
    Q_INVOKABLE void onClose();
    /// Follows `engine` instead of the one followed so far (tests).
    void watchUploads(UploadService &engine);

    /// Several folders, each a new bucket; the last one made becomes active.
    Q_INVOKABLE void pickFolders();
    /// Photos into the active bucket.
    Q_INVOKABLE void pickImages();
    /// What a DropArea delivers: local file and folder URLs (others are ignored).
    Q_INVOKABLE void handleDroppedUrls(const QList<QUrl> &urls);
    Q_INVOKABLE void createLocalBucket(const QString &name);
    Q_INVOKABLE void removeBucket(const QString &id);
    Q_INVOKABLE void setActiveBucket(const QString &id);
    Q_INVOKABLE void removePath(const QString &path);
    /// Reloads the credits, then asks for the "Confirm Upload" dialog (`confirmRequested`), or
    /// says that no credits are left.
    Q_INVOKABLE void requestUpload();
    /// The user confirmed: starts every bucket's upload and asks to close.
    Q_INVOKABLE void startUpload();
    /// Cancels every unfinished upload of the engine.
    Q_INVOKABLE void cancelAllUploads();
    /// The panel has slid out: an open group page reloads its folders.
    Q_INVOKABLE void notifyClosed();

    /// Reads the plan summary; an unreadable one counts as kUnknownCredits.
    OwnedTask<> loadLimits();
    OwnedTask<> pickAndAddFolders();
    OwnedTask<> pickAndAddImages();
    OwnedTask<> checkCreditsAndConfirm();
    /// Starts the draft. False when the start failed (the user was told why); the panel then
    /// stays open.
    OwnedTask<bool> startUploadsPerBucket();

    /// "All photos" when no bucket other than the all-photos one holds photos; that bucket's
    /// name when exactly one does and the all-photos bucket is empty; else the counted folders.
    [[nodiscard]] static QString destinationLabel(const QList<UploadBucket> &buckets);
    /// An item of `groupId` has not ended (neither completed, failed, a duplicate nor
    /// cancelled).
    [[nodiscard]] static bool hasUnfinished(const QString &groupId,
                                            const QList<UploadItemModel> &items);

    [[nodiscard]] UploadBucketSet &bucketSet() { return m_draft.buckets(); }
    [[nodiscard]] const QString &groupId() const { return m_groupId; }
    [[nodiscard]] QString groupName() const { return m_group.name(); }
    [[nodiscard]] QVariantList bucketValues() const { return m_draft.buckets().values(); }
    [[nodiscard]] const QString &activeBucketId() const
    {
        return m_draft.buckets().activeBucketId();
    }
    [[nodiscard]] QStringList visibleBucketPaths() const
    {
        return m_draft.buckets().visibleBucketPaths();
    }
    [[nodiscard]] int photoCount() const { return m_draft.buckets().pathCount(); }
    [[nodiscard]] QString photoCountText() const;
    [[nodiscard]] QString uploadButtonText() const;
    [[nodiscard]] int creditsRemaining() const { return m_draft.creditsRemaining(); }
    [[nodiscard]] bool limitsLoaded() const { return m_draft.limitsLoaded(); }
    [[nodiscard]] bool isPicking() const { return m_isPicking; }
    [[nodiscard]] bool isUploading() const { return m_isUploading; }
    /// The buckets are being started and take no changes.
    [[nodiscard]] bool isStarting() const { return m_isStarting; }
    [[nodiscard]] bool canClose() const { return m_canClose; }
    [[nodiscard]] QString destinationLabel() const
    {
        return destinationLabel(m_draft.buckets().buckets());
    }
    [[nodiscard]] QString emptyTitle() const { return m_draft.buckets().emptyTitle(); }
    [[nodiscard]] QString emptyText() const { return m_draft.buckets().emptyText(); }
    [[nodiscard]] QString dropText() const { return m_draft.buckets().dropText(); }

Q_SIGNALS:
    void changed();
    /// The panel shows the "Confirm Upload" dialog.
    void confirmRequested(int photoCount, int creditsRemaining, const QString &destination);
    /// The panel should slide out and close.
    void closeRequested();

private:
    void onUploadStatus();

    UploadDraft m_draft;
    QString m_groupId;
    GroupModel m_group;
    bool m_isPicking = false;
    bool m_isUploading = false;
    bool m_isStarting = false;
    bool m_canClose = true;
    QPointer<UploadService> m_uploads;
    QMetaObject::Connection m_uploadSubscription;
};
