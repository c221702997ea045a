#pragma once

#include <supabase/http_client.h>

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

/// A group's picture: the checks a chosen file must pass before anything is sent, and the upload
/// through the "group-update" function, which also renames. Stateless.
class GroupAvatar final
{
public:
    GroupAvatar() = delete;

    /// The service stores JPEG and PNG pictures up to 25 MB; we stay below that, and refuse
    /// pictures so large that decoding them for display would take hundreds of megabytes.
    static constexpr qint64 kMaxBytes = 20 * 1024 * 1024;
    static constexpr qint64 kMaxPixels = 40'000'000;

    /// Why `path` cannot be a group's picture, as a sentence for the user; none when it can. Reads
    /// only the file's size and image header, on the calling thread.
    [[nodiscard]] static std::optional<QString> refusalFor(const QString &path);
    /// The same check on a background worker.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> check(QString path);

    /// Posts the file as the group's new picture, straight to the function with the session's
    /// access token; answers the reply (its "data" is the updated group when there is one).
    /// Throws on a transport failure, a refusing answer or when nobody is signed in.
    [[nodiscard]] static QCoro::Task<QJsonObject>
    upload(QString groupId, QString path, std::optional<supabase::CancelToken> cancel = {});
    /// Renames the group through the same function, with the same answer and failures.
    [[nodiscard]] static QCoro::Task<QJsonObject>
    rename(QString groupId, QString name, std::optional<supabase::CancelToken> cancel = {});

private:
    [[nodiscard]] static QCoro::Task<QJsonObject>
    postUpdate(supabase::MultipartForm form, std::optional<supabase::CancelToken> cancel);
};
