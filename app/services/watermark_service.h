#pragma once

#include "models/photo_model.h"

#include <supabase/postgrest.h>

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

/// The process-wide lookup from uploader to watermark: their watermark addresses and, for the
/// most recent 200 uploaders, the watermark images themselves. The folder lists warm it up for
/// the photos they show. UI thread only.
class WatermarkService final
{
public:
    WatermarkService() = delete;

    static constexpr int kImageCacheCapacity = 200;
    /// Watermark images fetched at once during a prefetch.
    static constexpr int kFetchGroupSize = 5;

    /// Looks up the watermarks of the photos' uploaders not known yet and fetches the images of
    /// known watermarks not cached yet, five at a time. Never throws: failures are logged.
    static QCoro::Task<> prefetchForGroup(QList<PhotoModel> photos);
    /// Sets the user's watermark address, or forgets it without one; the user's cached image goes
    /// either way, so a replaced logo is fetched again.
    static void setUrlFor(const QString &userId, const std::optional<QString> &url);
    [[nodiscard]] static std::optional<QString> urlFor(const QString &userId);
    /// The prefetch's look-up: the watermark addresses of `userIds`, only rows that have one.
    [[nodiscard]] static supabase::QueryBuilder urlsQuery(const QStringList &userIds);
    [[nodiscard]] static std::optional<QByteArray> imageFor(const QString &userId);
    [[nodiscard]] static int cachedImageCount();
    /// Forgets every address and image; a sign-out does it too.
    static void clear();
};
