#pragma once

#include "controllers/upload_bucket_set.h"
#include "models/user_plan_model.h"
#include "utils/owned_task.h"

#include <QHash>
#include <QObject>
#include <QString>

/// What an upload screen collects before the upload starts: the buckets of photos, the credits
/// left, and the start of every bucket. The dashboard's upload panel and the photo upload screen
/// each hold one; what they do when the credits cannot be read is theirs to say.
class UploadDraft final : public QObject
{
    Q_OBJECT

public:
    /// How a start ended.
    enum class Start
    {
        /// Every bucket was handed to the upload engine.
        Started,
        /// A new folder could not be created on the service (the user was told why); nothing
        /// was enqueued.
        FolderNotCreated,
        /// A bucket could not be enqueued (its queue could not be written to disk). The buckets
        /// before it started and left the draft; it and the ones after it stay, with the
        /// folders already made for them.
        QueueNotSaved,
    };

    struct StartOutcome
    {
        Start result = Start::Started;
        /// Photos handed to the engine.
        int startedPhotos = 0;
    };

    explicit UploadDraft(QObject *parent = nullptr);

    [[nodiscard]] UploadBucketSet &buckets() { return m_buckets; }
    [[nodiscard]] const UploadBucketSet &buckets() const { return m_buckets; }

    /// A fresh read of the plan owner's summary; none when the service sent no summary. Throws
    /// when there is no signed-in user or the call fails.
    OwnedTask<std::optional<UserPlanModel>> readPlanSummary();
    /// Records the credits read from a plan summary.
    void setCredits(int credits);
    [[nodiscard]] int creditsRemaining() const { return m_creditsRemaining; }
    [[nodiscard]] bool limitsLoaded() const { return m_limitsLoaded; }
    /// At least one photo may still be uploaded.
    [[nodiscard]] bool hasCredits() const { return m_creditsRemaining >= 1; }

    /// Creates the service's folder of every new local bucket with photos that has none yet,
    /// then hands every bucket with photos, in order, to the upload engine: the all-photos
    /// bucket to the group's main list, the others to their folders. Each bucket starts whole or
    /// not at all; the buckets are frozen meanwhile. `knownHashes`: MD5s read while picking.
    OwnedTask<StartOutcome> startPerBucket(QString groupId, QString groupName,
                                           QHash<QString, QString> knownHashes = {});

Q_SIGNALS:
    /// After every change of the buckets or the credits.
    void changed();

private:
    UploadBucketSet m_buckets;
    int m_creditsRemaining = 0;
    bool m_limitsLoaded = false;
};
