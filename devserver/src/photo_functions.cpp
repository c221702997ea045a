#include "photo_functions.h"

#include "crypto.h"
#include "db.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <regex>

namespace lv {

namespace {

bool isUuid(const std::string &text)
{
    static const std::regex pattern(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    return std::regex_match(text, pattern);
}

std::string requireGroupId(const Json &body)
{
    const std::string group = stringField(body, "groupId");
    if (!isUuid(group)) {
        throw FunctionError{400, "\"groupId\" must be a group id"};
    }
    return group;
}

bool validHash(const std::string &hash)
{
    static const std::regex pattern("^[0-9a-fA-F]{32,128}$");
    return std::regex_match(hash, pattern);
}

// Refuses callers who may not add photos to the group.
void requireUploader(Tx &tx, const std::string &group, const std::string &user)
{
    auto r = tx.exec("SELECT m.access_level, private.can_upload($1::uuid, $2::uuid) "
                     "FROM public.members m WHERE m.group_id = $1::uuid AND m.user_id = $2::uuid "
                     "AND m.is_active",
                     {group, user});
    if (r.rows() == 0) {
        throw FunctionError{403, "Not a member of this group"};
    }
    if (r.get(0, 1) != "t") {
        throw FunctionError{403, "Only the owner can upload photos to this group"};
    }
}

// One presign answer: the existing photo for a known hash, else a fresh key pair.
Json presignOne(App &app, Tx &tx, const std::string &group, const std::string &hash)
{
    auto existing = tx.exec("SELECT photo_id FROM public.photos "
                            "WHERE group_id = $1::uuid AND file_hash = $2",
                            {group, hash});
    if (existing.rows() > 0) {
        return Json{
            {"hash", hash}, {"duplicate", true}, {"photo", Json{{"photo_id", existing.get(0, 0)}}}};
    }
    const UploadTarget target = uploadTarget(app);
    const int64_t ttl = app.settings.get().upload_url_ttl_seconds;
    const int64_t now = nowSeconds();
    const std::string id = randomUuid();
    const std::string original = "groups/" + group + "/" + id + ".jpg";
    const std::string thumb = "groups/" + group + "/thumbs/" + id + ".jpg";
    const std::map<std::string, std::string> headers = {{"content-type", "image/jpeg"}};
    auto presign = [&](const std::string &key) {
        return sigv4::presignUrl(target.credentials, "PUT", target.endpoint, target.bucket, key,
                                 headers, ttl, now);
    };
    return Json{{"hash", hash},
                {"duplicate", false},
                {"pair", Json{{"original_key", original},
                              {"thumb_key", thumb},
                              {"original_put_url", presign(original)},
                              {"thumb_put_url", presign(thumb)},
                              {"expires_in", ttl}}}};
}

std::optional<std::string> optionalText(const Json &body, const char *key)
{
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw FunctionError{400, std::string("\"") + key + "\" must be a string"};
    }
    return it->get<std::string>();
}

std::optional<std::string> optionalInteger(const Json &body, const char *key)
{
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_number_integer() || it->get<int64_t>() < 0) {
        throw FunctionError{400, std::string("\"") + key + "\" must be a non-negative integer"};
    }
    return std::to_string(it->get<int64_t>());
}

// The longest side each tier may have; the original tier takes any size.
std::optional<int> maxLongSide(const std::string &quality)
{
    if (quality == "low") {
        return 2160;
    }
    if (quality == "medium") {
        return 5120;
    }
    return std::nullopt;
}

// What registration learns of a stored object: its size, and its first bytes when asked for.
struct ObjectFacts
{
    uint64_t size = 0;
    std::string head;
};
// Answers nullopt for a missing object.
using ObjectProbe = std::function<std::optional<ObjectFacts>(const std::string &key, bool head)>;

// Frame headers come after the metadata segments, which may hold large previews.
constexpr size_t kHeadBytes = 1024 * 1024;

ObjectProbe localProbe(const ObjectStore &objects)
{
    return [&objects](const std::string &key, bool wantHead) -> std::optional<ObjectFacts> {
        const auto size = objects.size(key);
        if (!size) {
            return std::nullopt;
        }
        ObjectFacts facts{*size, {}};
        if (wantHead) {
            facts.head = objects.head(key, kHeadBytes).value_or(std::string());
        }
        return facts;
    };
}

// The external bucket is asked through presigned addresses of its own: a HEAD for the size and a
// ranged GET for the first bytes.
ObjectProbe remoteProbe(const UploadTarget &target)
{
    return [target](const std::string &key, bool wantHead) -> std::optional<ObjectFacts> {
        auto send = [&](const char *method) {
            const std::string url = sigv4::presignUrl(target.credentials, method, target.endpoint,
                                                      target.bucket, key, {}, 300, nowSeconds());
            const size_t scheme = url.find("://");
            const size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
            httplib::Client client(url.substr(0, path));
            client.set_url_encode(false);
            client.set_connection_timeout(10);
            client.set_read_timeout(20);
            const std::string pathAndQuery = path == std::string::npos ? "/" : url.substr(path);
            auto res = std::string(method) == "HEAD"
                           ? client.Head(pathAndQuery.c_str())
                           : client.Get(pathAndQuery.c_str(),
                                        {{"Range", "bytes=0-" + std::to_string(kHeadBytes - 1)}});
            if (!res) {
                throw FunctionError{502, "The photo bucket did not answer"};
            }
            return res;
        };
        auto head = send("HEAD");
        if (head->status == 404) {
            return std::nullopt;
        }
        uint64_t size = 0;
        const std::string length = head->get_header_value("Content-Length");
        auto parsed = std::from_chars(length.data(), length.data() + length.size(), size);
        if (head->status != 200 || length.empty() || parsed.ec != std::errc()) {
            throw FunctionError{502, "The photo bucket answered HEAD with status " +
                                         std::to_string(head->status)};
        }
        ObjectFacts facts{size, {}};
        if (wantHead) {
            auto got = send("GET");
            if (got->status != 200 && got->status != 206) {
                throw FunctionError{502, "The photo bucket answered GET with status " +
                                             std::to_string(got->status)};
            }
            facts.head = got->body.substr(0, kHeadBytes);
        }
        return facts;
    };
}

// Checks a registration against the stored objects: both exist, the claimed size is the stored
// one and the tier fits the picture's long side. Answers the size to count.
std::string checkStoredObject(const ObjectProbe &probe, const std::string &imageKey,
                              const std::string &thumbKey, const std::optional<std::string> &size,
                              const std::string &quality)
{
    const auto limit = maxLongSide(quality);
    const auto image = probe(imageKey, limit.has_value());
    if (!image || !probe(thumbKey, false)) {
        throw FunctionError{400, "Upload not found: put both files before registering the photo"};
    }
    const std::string storedText = std::to_string(image->size);
    if (size && *size != storedText) {
        throw FunctionError{400, "\"file_size\" is " + *size + " but the uploaded file has " +
                                     storedText + " bytes"};
    }
    if (limit) {
        const auto dims = imageDimensions(image->head);
        if (!dims) {
            throw FunctionError{400, "The uploaded file is not a JPEG or PNG picture"};
        }
        if (std::max(dims->first, dims->second) > *limit) {
            throw FunctionError{400, "A " + quality + " photo is at most " +
                                         std::to_string(*limit) +
                                         " pixels on its long side; the uploaded one has " +
                                         std::to_string(std::max(dims->first, dims->second))};
        }
    }
    return storedText;
}

} // namespace

FunctionReply photoPresign(FunctionCall &call)
{
    const std::string user = requireUser(call);
    const Json &body = requireObjectBody(call);
    const std::string group = requireGroupId(body);
    const std::string hash = stringField(body, "hash");
    if (!validHash(hash)) {
        throw FunctionError{400, "\"hash\" must be a hexadecimal digest"};
    }
    Tx tx(call.app.admin, true);
    requireUploader(tx, group, user);
    Json answer = presignOne(call.app, tx, group, hash);
    tx.commit();
    return FunctionReply{200, Json{{"status", true}, {"data", answer}}};
}

FunctionReply photoPresignBatch(FunctionCall &call)
{
    const std::string user = requireUser(call);
    const Json &body = requireObjectBody(call);
    const std::string group = requireGroupId(body);
    auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty() || items->size() > 30) {
        throw FunctionError{400, "\"items\" must hold 1 to 30 entries"};
    }
    std::vector<std::string> hashes;
    for (const auto &item : *items) {
        const std::string hash = item.is_object() ? stringField(item, "hash") : "";
        if (!validHash(hash)) {
            throw FunctionError{400, "every item needs a hexadecimal \"hash\""};
        }
        hashes.push_back(hash);
    }
    Tx tx(call.app.admin, true);
    requireUploader(tx, group, user);
    Json results = Json::array();
    for (const auto &hash : hashes) {
        results.push_back(presignOne(call.app, tx, group, hash));
    }
    tx.commit();
    return FunctionReply{200, Json{{"status", true}, {"data", Json{{"results", results}}}}};
}

FunctionReply photoCreate(FunctionCall &call)
{
    const std::string user = requireUser(call);
    const Json &body = requireObjectBody(call);
    const std::string group = requireGroupId(body);
    const std::string imageKey = stringField(body, "image_key");
    const std::string thumbKey = stringField(body, "thumb_key");
    const std::string hash = stringField(body, "file_hash");
    const std::string quality = stringField(body, "media_quality");
    const std::string prefix = "groups/" + group + "/";
    // Keys name objects of this group only, so no one registers another group's files.
    for (const auto *key : {&imageKey, &thumbKey}) {
        if (!startsWith(*key, prefix) || !ObjectStore::validKey(*key)) {
            throw FunctionError{400, "\"image_key\" and \"thumb_key\" must be this group's keys"};
        }
    }
    if (!validHash(hash)) {
        throw FunctionError{400, "\"file_hash\" must be a hexadecimal digest"};
    }
    if (quality != "low" && quality != "medium" && quality != "original") {
        throw FunctionError{400, "\"media_quality\" must be low, medium or original"};
    }
    const auto folder = optionalText(body, "folder_id");
    if (folder && !isUuid(*folder)) {
        throw FunctionError{400, "\"folder_id\" must be a folder id"};
    }
    const auto takenAt = optionalText(body, "taken_at");
    const auto size = optionalInteger(body, "file_size");
    const auto width = optionalInteger(body, "width");
    const auto height = optionalInteger(body, "height");
    Tx tx(call.app.admin);
    requireUploader(tx, group, user);
    const UploadTarget target = uploadTarget(call.app);
    const std::string storedSize =
        checkStoredObject(target.builtIn ? localProbe(call.app.objects) : remoteProbe(target),
                          imageKey, thumbKey, size, quality);
    try {
        auto r = tx.exec("SELECT private.create_photo($1::uuid, $2::uuid, $3, $4, $5::bigint, $6, "
                         "$7::integer, $8::integer, $9, $10::uuid, $11::timestamptz)",
                         {user, group, imageKey, thumbKey, storedSize, hash, width, height, quality,
                          folder, takenAt});
        tx.commit();
        Json answer;
        parseJson(r.get(0, 0), answer);
        return FunctionReply{200, Json{{"status", true}, {"data", answer}}};
    } catch (const PgError &e) {
        if (e.message == "Insufficient credits") {
            throw FunctionError{402, "Insufficient credits"};
        }
        if (e.sqlstate == "42501") {
            throw FunctionError{403, e.message};
        }
        if (e.sqlstate == "P0001" || startsWith(e.sqlstate, "22")) {
            throw FunctionError{400, trim(e.message)};
        }
        throw;
    }
}

} // namespace lv
