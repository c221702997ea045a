#include "models/upload_bucket_model.h"

UploadBucket UploadBucket::allPhotos()
{
    return UploadBucket{kAllPhotosId,
                        UploadBucketKind::allPhotos,
                        QStringLiteral("All Photos"),
                        std::nullopt,
                        {},
                        false,
                        std::nullopt};
}

UploadBucket UploadBucket::local(QString id, QString name, std::optional<QString> sourceFolderPath)
{
    return UploadBucket{
        std::move(id), UploadBucketKind::local,    std::move(name), std::nullopt, {},
        false,         std::move(sourceFolderPath)};
}

bool UploadBucket::addPath(const QString &path)
{
    if (paths.contains(path))
        return false;
    paths.append(path);
    return true;
}
