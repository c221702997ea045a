#include "services/group_avatar.h"

#include "services/supabase_service.h"
#include "utils/app_exception.h"

#include <supabase/client.h>
#include <supabase/reply_handler.h>

#include <QCoroFuture>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QtConcurrent>

using namespace Qt::Literals::StringLiterals;

namespace {

/// The image format read from the file's content, not its name: "jpeg", "png", … or empty.
QByteArray formatOf(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.canRead() ? reader.format() : QByteArray();
}

} // namespace

std::optional<QString> GroupAvatar::refusalFor(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return u"This photo couldn't be opened. It may have been moved or deleted."_s;
    if (file.size() > kMaxBytes)
        return u"This photo is larger than 20 MB. Please choose a smaller one."_s;
    const QByteArray format = formatOf(path);
    if (format != "jpeg" && format != "png")
        return u"Please choose a JPEG or PNG image for the group photo."_s;
    QImageReader reader(path, format);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return u"This photo couldn't be opened. It may be corrupted."_s;
    if (qint64(size.width()) * size.height() > kMaxPixels)
        return u"This photo is larger than 40 megapixels. Please choose a smaller one."_s;
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> GroupAvatar::check(QString path)
{
    auto checking = QtConcurrent::run([path] { return refusalFor(path); });
    co_return co_await std::move(checking);
}

QCoro::Task<QJsonObject> GroupAvatar::upload(QString groupId, QString path,
                                             std::optional<supabase::CancelToken> cancel)
{
    const QByteArray format = formatOf(path);
    supabase::MultipartForm form;
    form.addField(u"groupId"_s, groupId);
    form.addFileFromPath(u"avatar"_s, format == "png" ? u"avatar.png"_s : u"avatar.jpg"_s,
                         "image/" + format, path);
    auto posting = postUpdate(std::move(form), std::move(cancel));
    co_return co_await std::move(posting);
}

QCoro::Task<QJsonObject> GroupAvatar::rename(QString groupId, QString name,
                                             std::optional<supabase::CancelToken> cancel)
{
    supabase::MultipartForm form;
    form.addField(u"name"_s, name);
    form.addField(u"groupId"_s, groupId);
    auto posting = postUpdate(std::move(form), std::move(cancel));
    co_return co_await std::move(posting);
}

QCoro::Task<QJsonObject> GroupAvatar::postUpdate(supabase::MultipartForm form,
                                                 std::optional<supabase::CancelToken> cancel)
{
    supabase::Client &client = SupabaseService::instance().client();
    auto tokenRequest = client.auth().accessTokenForRequest();
    const std::optional<QString> token = co_await std::move(tokenRequest);
    if (!token)
        throw AppException(u"Not signed in"_s);

    supabase::HttpRequest request;
    request.method = "POST";
    request.url = client.endpoint(supabase::Service::Functions, u"/group-update"_s);
    request.multipart = std::move(form);
    request.cancel = std::move(cancel);
    auto sending = client.send(supabase::Service::Functions, std::move(request), *token);
    const supabase::HttpResponse response = co_await std::move(sending);
    co_return QJsonDocument::fromJson(response.body).object();
}
