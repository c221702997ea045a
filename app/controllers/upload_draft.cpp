#include "controllers/upload_draft.h"

#include "services/plan_summary.h"
#include "services/upload_service.h"

#include <QLoggingCategory>

#include <exception>
#include <optional>

Q_LOGGING_CATEGORY(lcUploadDraft, "lumivast.upload.draft")

using namespace Qt::Literals::StringLiterals;

UploadDraft::UploadDraft(QObject *parent)
    : QObject(parent)
{
    connect(&m_buckets, &UploadBucketSet::changed, this, &UploadDraft::changed);
}

OwnedTask<std::optional<UserPlanModel>> UploadDraft::readPlanSummary()
{
    auto reading = PlanSummary::instance().refresh(Lifetime::cancelToken(this));
    co_return co_await std::move(reading);
}

void UploadDraft::setCredits(int credits)
{
    m_creditsRemaining = credits;
    m_limitsLoaded = true;
    Q_EMIT changed();
}

OwnedTask<UploadDraft::StartOutcome>
UploadDraft::startPerBucket(QString groupId, QString groupName, QHash<QString, QString> knownHashes)
{
    // Frozen until the start has ended either way (a draft that goes away meanwhile takes its
    // buckets with it).
    m_buckets.setFrozen(true);
    StartOutcome outcome;
    auto creating = m_buckets.createServerFolders(groupId);
    if (!co_await std::move(creating)) {
        m_buckets.setFrozen(false);
        outcome.result = Start::FolderNotCreated;
        co_return outcome;
    }
    QStringList started;
    // The set is frozen; the copy only guards against a change this code did not foresee.
    const QList<UploadBucket> buckets = m_buckets.buckets();
    for (const UploadBucket &bucket : buckets) {
        if (bucket.paths.isEmpty())
            continue;
        const std::optional<QString> folderId =
            bucket.kind == UploadBucketKind::allPhotos ? std::nullopt : bucket.folderId;
        QHash<QString, QString> hashes;
        for (const QString &path : bucket.paths) {
            if (const auto hash = knownHashes.constFind(path); hash != knownHashes.cend())
                hashes.insert(path, *hash);
        }
        try {
            auto starting = UploadService::instance().startUploads(groupId, bucket.paths, folderId,
                                                                   groupName, hashes);
            co_await std::move(starting);
        } catch (const std::exception &error) {
            qCWarning(lcUploadDraft).noquote() << u"[Upload] queue not saved:"_s << error.what();
            outcome.result = Start::QueueNotSaved;
            break;
        }
        started.append(bucket.paths);
        outcome.startedPhotos += int(bucket.paths.size());
    }
    m_buckets.setFrozen(false);
    // What started leaves the draft: starting again sends only the rest.
    if (outcome.result == Start::QueueNotSaved) {
        for (const QString &path : std::as_const(started))
            m_buckets.unregisterPath(path);
    }
    co_return outcome;
}
