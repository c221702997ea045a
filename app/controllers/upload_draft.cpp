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

OwnedTask<UploadDraft::Start> UploadDraft::startPerBucket(QString groupId, QString groupName)
{
    auto creating = m_buckets.createServerFolders(groupId);
    if (!co_await std::move(creating))
        co_return Start::FolderNotCreated;
    Start result = Start::Started;
    // A copy: the engine's events may reach screens that change the buckets meanwhile.
    const QList<UploadBucket> buckets = m_buckets.buckets();
    for (const UploadBucket &bucket : buckets) {
        if (bucket.paths.isEmpty())
            continue;
        const std::optional<QString> folderId =
            bucket.kind == UploadBucketKind::allPhotos ? std::nullopt : bucket.folderId;
        try {
            auto starting =
                UploadService::instance().startUploads(groupId, bucket.paths, folderId, groupName);
            co_await std::move(starting);
        } catch (const std::exception &error) {
            // The items are listed and run anyway; only their persistence failed.
            qCWarning(lcUploadDraft).noquote() << u"[Upload] queue not saved:"_s << error.what();
            result = Start::QueueNotSaved;
        }
    }
    co_return result;
}
