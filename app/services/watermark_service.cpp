/*
 * Finds the watermark address of each photo uploader and keeps the fetched images in a bounded
 * in-memory cache. prefetchForGroup does the network work: it asks the service for unknown
 * addresses, then has fetchImage load the images that are not cached. urlFor and imageFor only
 * read what is held, so they answer at once and may answer none. Failures along the way are logged
 * and not passed to the caller. All of it works on one process-wide State, which is emptied at
 * sign-out.
 */
#include "services/watermark_service.h"

#include "services/lru_cache.h"
#include "services/supabase_service.h"
#include "utils/helpers.h"
#include "utils/redact.h"

#include <supabase/http_client.h>

#include <QHash>
#include <QLoggingCategory>

#include <vector>

Q_LOGGING_CATEGORY(lcWatermark, "lumivast.watermark")

using namespace Qt::Literals::StringLiterals;

namespace {

struct State
{
    QHash<QString, QString> urls; ///< uploader id → watermark address
    LruCache<QString, QByteArray> images{WatermarkService::kImageCacheCapacity};
    supabase::HttpClient http;
};

State &state()
{
    // Process-wide and never destroyed, like the services. What one user's groups showed is
    // forgotten when their session ends, whoever ends it.
    static State *shared = [] {
        // Sits in the static's initializer so that the handler is connected exactly once, at first
        // use, however often state() is called.
        QObject::connect(&SupabaseService::instance(), &SupabaseService::authStateChanged,
                         &SupabaseService::instance(), [](supabase::Auth::Event event) {
                             if (event == supabase::Auth::Event::SignedOut)
                                 WatermarkService::clear();
                         });
        return new State;
    }();
    return *shared;
}

/// Fetches one uploader's watermark image into the cache; failures are only logged.
QCoro::Task<> fetchImage(QString userId, QString url)
{
    try {
        supabase::HttpRequest request;
        // An address on another host is not fetched: it would carry the app header there.
        const QString address = Helpers::getImageUrl(url);
        // An empty address means the image may not be fetched. The throw ends in the catch below,
        // so it is logged like a failed request.
        if (address.isEmpty())
            throw std::runtime_error("not an address of the service");
        request.url = QUrl(address);
        const auto headers = Helpers::mediaHeaders();
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request.setHeader(it.key().toLatin1(), it.value().toUtf8());
        auto sending = state().http.send(std::move(request));
        const supabase::HttpResponse response = co_await std::move(sending);
        // An error page is not a picture: only a successful, non-empty answer is kept.
        if (!response.isSuccess())
            throw std::runtime_error("HTTP " + std::to_string(response.status));
        // An empty body is skipped, so the uploader still counts as missing and a later prefetch
        // can try again.
        if (!response.body.isEmpty())
            state().images.put(userId, response.body);
    } catch (const std::exception &error) {
        qCDebug(lcWatermark).noquote() << u"[Watermark] fetch failed for "_s + Redact::id(userId) +
                                              u": "_s + QString::fromUtf8(error.what());
    }
}

} // namespace

QCoro::Task<> WatermarkService::prefetchForGroup(QList<PhotoModel> photos)
{
    try {
        State &shared = state();
        QStringList unknown;
        for (const PhotoModel &photo : photos) {
            const QString &uploader = photo.uploadedBy();
            // Many photos share an uploader, so each id is collected once: photos by A, B, A with
            // B already known leave only A to ask for.
            if (!uploader.isEmpty() && !shared.urls.contains(uploader) &&
                !unknown.contains(uploader))
                unknown.append(uploader);
        }
        if (unknown.isEmpty())
            co_return;

        auto reading = SupabaseService::instance().execute(urlsQuery(unknown), u"WATERMARK_URLS"_s);
        const QList<QJsonObject> rows = co_await std::move(reading);
        for (const QJsonObject &row : rows) {
            const QString userId = row.value(u"user_id"_s).toString();
            const QString url = row.value(u"watermark_url"_s).toString();
            if (!userId.isEmpty() && !url.isEmpty())
                shared.urls.insert(userId, url);
        }

        // Covers all known addresses, not just the new ones, so images that failed or were evicted
        // earlier get another try. The pairs are copied because setUrlFor or clear may change the
        // hash while the fetches are awaited, which would invalidate its iterators.
        QList<std::pair<QString, QString>> missing;
        for (auto it = shared.urls.cbegin(); it != shared.urls.cend(); ++it) {
            if (!shared.images.contains(it.key()))
                missing.append({it.key(), it.value()});
        }
        for (qsizetype start = 0; start < missing.size(); start += kFetchGroupSize) {
            // The tasks start when they are created, so a whole group is in flight at once, and
            // the next group waits for the slowest of this one. With a group size of 4, ten images
            // would go out as 4, 4 and 2.
            std::vector<QCoro::Task<>> fetches;
            for (const auto &[userId, url] : missing.mid(start, kFetchGroupSize))
                fetches.push_back(fetchImage(userId, url));
            for (auto &fetch : fetches)
                co_await fetch;
        }
        qCDebug(lcWatermark).noquote()
            << u"[Watermark] prefetch complete: "_s + QString::number(shared.images.length()) +
                   u" cached, "_s + QString::number(unknown.size()) + u" new uploaders"_s;
    } catch (const std::exception &error) {
        qCDebug(lcWatermark).noquote()
            << u"[Watermark] prefetch error (non-fatal): "_s + QString::fromUtf8(error.what());
    }
}

// Uploaders without an address are filtered out at the service. They get no row, stay unknown, and
// are asked for again by the next prefetch.
supabase::QueryBuilder WatermarkService::urlsQuery(const QStringList &userIds)
{
    QVariantList ids;
    for (const QString &id : userIds)
        ids.append(id);
    auto query = SupabaseService::instance().from(u"users"_s, u"user_id, watermark_url"_s);
    query.inFilter(u"user_id"_s, ids).notNull(u"watermark_url"_s);
    return query;
}

void WatermarkService::setUrlFor(const QString &userId, const std::optional<QString> &url)
{
    State &shared = state();
    if (url && !url->isEmpty())
        shared.urls.insert(userId, *url);
    else
        shared.urls.remove(userId);
    // Dropped even when the address is unchanged, since the picture behind it may be a new one.
    shared.images.remove(userId);
}

std::optional<QString> WatermarkService::urlFor(const QString &userId)
{
    const auto found = state().urls.constFind(userId);
    if (found == state().urls.cend())
        return std::nullopt;
    return found.value();
}

// Reads the cache only and starts no fetch: none until a prefetch has stored the image, and none
// again after eviction.
std::optional<QByteArray> WatermarkService::imageFor(const QString &userId)
{
    return state().images.value(userId);
}

int WatermarkService::cachedImageCount()
{
    return state().images.length();
}

void WatermarkService::clear()
{
    // Both go together: an address left behind would make prefetchForGroup treat the uploader as
    // known in the next session.
    state().urls.clear();
    state().images.clear();
}
