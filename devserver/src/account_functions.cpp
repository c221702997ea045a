#include "account_functions.h"

#include "crypto.h"
#include "db.h"

namespace lv {

namespace {

// A form field of a multipart body, else the JSON body's string (both forms are accepted).
std::string field(const FunctionCall &call, const char *name)
{
    if (call.http.has_file(name)) {
        return call.http.get_file_value(name).content;
    }
    return call.body.is_object() ? stringField(call.body, name) : "";
}

// The image type of uploaded bytes by their signature; "" for anything else.
std::string imageExtension(const std::string &bytes)
{
    if (startsWith(bytes, "\xff\xd8\xff")) {
        return ".jpg";
    }
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) {
        return ".png";
    }
    return "";
}

// The caller's access level in the group; 403 for non-members.
std::string memberLevel(Tx &tx, const std::string &group, const std::string &user)
{
    auto r = tx.exec("SELECT access_level FROM public.members WHERE group_id::text = $1 "
                     "AND user_id::text = $2 AND is_active",
                     {group, user});
    if (r.rows() == 0) {
        throw FunctionError{403, "Not a member of this group"};
    }
    return r.get(0, 0);
}

std::string requireUuid(const std::string &text, const char *what)
{
    static const std::string hex = "0123456789abcdefABCDEF";
    bool ok = text.size() == 36;
    for (size_t i = 0; ok && i < text.size(); ++i) {
        ok = (i == 8 || i == 13 || i == 18 || i == 23) ? text[i] == '-'
                                                       : hex.find(text[i]) != std::string::npos;
    }
    if (!ok) {
        throw FunctionError{400, std::string("\"") + what + "\" must be an id"};
    }
    return text;
}

Json groupRow(Tx &tx, const std::string &group)
{
    auto r = tx.exec("SELECT to_jsonb(g) FROM public.groups g WHERE group_id::text = $1", {group});
    Json row;
    parseJson(r.get(0, 0), row);
    return row;
}

} // namespace

FunctionReply groupUpdate(FunctionCall &call)
{
    const std::string user = requireUser(call);
    const std::string group = requireUuid(field(call, "groupId"), "groupId");
    const bool hasName =
        call.http.has_file("name") || (call.body.is_object() && call.body.contains("name"));
    const bool hasAvatar = call.http.has_file("avatar");
    if (hasName == hasAvatar) {
        throw FunctionError{400, "Send either \"name\" or an \"avatar\" file with \"groupId\""};
    }
    Tx tx(call.app.admin);
    if (memberLevel(tx, group, user) != "owner") {
        throw FunctionError{403, "Only the group owner can change the group"};
    }
    if (hasName) {
        const std::string name = trim(field(call, "name"));
        size_t characters = 0;
        for (unsigned char c : name) {
            characters += (c & 0xc0) != 0x80;
        }
        if (characters < 2 || characters > 100) {
            throw FunctionError{400, "Group name must be 2 to 100 characters"};
        }
        tx.exec("UPDATE public.groups SET name = $2 WHERE group_id::text = $1", {group, name});
    } else {
        const std::string bytes = call.http.get_file_value("avatar").content;
        const std::string extension = imageExtension(bytes);
        if (extension.empty()) {
            throw FunctionError{400, "The avatar must be a JPEG or PNG image"};
        }
        if (static_cast<int64_t>(bytes.size()) > call.app.settings.get().max_object_bytes) {
            throw FunctionError{413, "Payload too large"};
        }
        const std::string key = "groups/" + group + "/avatar-" + randomToken(9) + extension;
        call.app.objects.put(key, bytes);
        tx.exec("UPDATE public.groups SET avatar_url = $2 WHERE group_id::text = $1", {group, key});
    }
    Json row = groupRow(tx, group);
    tx.commit();
    return FunctionReply{200, Json{{"status", true}, {"data", row}}};
}

FunctionReply groupDelete(FunctionCall &call)
{
    const std::string user = requireUser(call);
    const std::string group =
        requireUuid(stringField(requireObjectBody(call), "groupId"), "groupId");
    Tx tx(call.app.admin);
    if (memberLevel(tx, group, user) != "owner") {
        throw FunctionError{403, "Only the group owner can delete the group"};
    }
    tx.exec("DELETE FROM public.groups WHERE group_id::text = $1", {group});
    tx.commit();
    return FunctionReply{200, Json{{"status", true}, {"message", "Group deleted"}}};
}

FunctionReply groupStorageStats(FunctionCall &call)
{
    const std::string user = requireUser(call);
    const std::string group =
        requireUuid(stringField(requireObjectBody(call), "groupId"), "groupId");
    Tx tx(call.app.admin, true);
    memberLevel(tx, group, user);
    auto r = tx.exec("SELECT count(*), coalesce(sum(file_size), 0) FROM public.photos "
                     "WHERE group_id::text = $1 AND NOT is_deleted",
                     {group});
    tx.commit();
    return FunctionReply{200, Json{{"status", true},
                                   {"data", Json{{"file_count", std::stoll(r.get(0, 0))},
                                                 {"total_bytes", std::stoll(r.get(0, 1))}}}}};
}

FunctionReply recordAdView(FunctionCall &call)
{
    const std::string user = requireUser(call);
    const std::string group =
        requireUuid(stringField(requireObjectBody(call), "group_id"), "group_id");
    Tx tx(call.app.admin);
    memberLevel(tx, group, user);
    if (tx.exec("SELECT show_ads FROM public.groups WHERE group_id::text = $1", {group})
            .get(0, 0) != "t") {
        throw FunctionError{400, "Ads are off in this group"};
    }
    // Each interstitial seen earns the group one photo credit, pending until settlement.
    auto r = tx.exec("INSERT INTO public.group_ad_earnings AS e (group_id, earned_credits, views) "
                     "VALUES ($1::uuid, 1, 1) ON CONFLICT (group_id) DO UPDATE SET "
                     "earned_credits = e.earned_credits + 1, views = e.views + 1, "
                     "updated_at = now() RETURNING earned_credits, views",
                     {group});
    tx.commit();
    return FunctionReply{200, Json{{"status", true},
                                   {"data", Json{{"earned_credits", std::stoll(r.get(0, 0))},
                                                 {"views", std::stoll(r.get(0, 1))}}}}};
}

FunctionReply notificationDelete(FunctionCall &call)
{
    const std::string user = requireUser(call);
    const std::string id =
        requireUuid(stringField(requireObjectBody(call), "notificationId"), "notificationId");
    Tx tx(call.app.admin);
    auto r = tx.exec("DELETE FROM public.notifications WHERE notification_id::text = $1 "
                     "AND user_id::text = $2 RETURNING notification_id",
                     {id, user});
    tx.commit();
    if (r.rows() == 0) {
        throw FunctionError{404, "Notification not found"};
    }
    return FunctionReply{200, Json{{"status", true}, {"message", "Notification deleted"}}};
}

namespace {

// Switches auto-pay of one of the caller's recurring purchases from one status to another.
FunctionReply switchSubscription(FunctionCall &call, const char *from, const char *to)
{
    const std::string user = requireUser(call);
    const std::string id =
        requireUuid(stringField(requireObjectBody(call), "purchase_id"), "purchase_id");
    Tx tx(call.app.admin);
    auto current = tx.exec("SELECT payment_status, coalesce(razorpay_subscription_id, '') "
                           "FROM public.purchase_history WHERE purchase_id::text = $1 "
                           "AND user_id::text = $2 FOR UPDATE",
                           {id, user});
    if (current.rows() == 0) {
        throw FunctionError{404, "Purchase not found"};
    }
    if (current.get(0, 1).empty()) {
        throw FunctionError{400, "This purchase has no recurring payment"};
    }
    if (current.get(0, 0) != from) {
        throw FunctionError{409, std::string("Auto-pay is not ") +
                                     (std::string(from) == "completed" ? "on" : "off")};
    }
    auto r = tx.exec("UPDATE public.purchase_history SET payment_status = $2, cancelled_at = "
                     "CASE WHEN $2 = 'paused' THEN now() END WHERE purchase_id::text = $1 "
                     "RETURNING to_jsonb(purchase_history)",
                     {id, std::string(to)});
    tx.exec("INSERT INTO public.notifications (user_id, notification_type, title, message) "
            "VALUES ($1::uuid, $2, $3, $4)",
            {user, std::string(to) == "paused" ? "subscription_paused" : "subscription_resumed",
             std::string(to) == "paused" ? "Auto-pay off" : "Auto-pay on",
             std::string(to) == "paused" ? "Auto-pay is off; your plan stays active until it ends."
                                         : "Auto-pay is on again."});
    tx.commit();
    Json row;
    parseJson(r.get(0, 0), row);
    return FunctionReply{200, Json{{"status", true}, {"data", row}}};
}

} // namespace

FunctionReply subscriptionCancel(FunctionCall &call)
{
    return switchSubscription(call, "completed", "paused");
}

FunctionReply subscriptionResume(FunctionCall &call)
{
    return switchSubscription(call, "paused", "completed");
}

FunctionReply userDeleteAccount(FunctionCall &call)
{
    const std::string user = requireUser(call);
    Tx tx(call.app.admin);
    // The profile stays marked deleted (the sign-in checks refuse it); sessions end now.
    auto r = tx.exec("UPDATE private.users SET is_deleted = true WHERE user_id::text = $1 "
                     "RETURNING user_id",
                     {user});
    if (r.rows() == 0) {
        throw FunctionError{404, "User not found"};
    }
    tx.exec("DELETE FROM public.members WHERE user_id::text = $1 AND access_level <> 'owner'",
            {user});
    tx.exec("DELETE FROM auth.sessions WHERE user_id::text = $1", {user});
    tx.commit();
    return FunctionReply{200, Json{{"status", true}, {"message", "Account deleted"}}};
}

FunctionReply watermarkUpload(FunctionCall &call)
{
    const std::string user = requireUser(call);
    if (!call.http.has_file("image")) {
        throw FunctionError{400, "Send the logo as the \"image\" form file"};
    }
    const std::string bytes = call.http.get_file_value("image").content;
    const std::string extension = imageExtension(bytes);
    if (extension.empty()) {
        throw FunctionError{400, "The watermark must be a PNG or JPG image"};
    }
    if (bytes.size() > 2 * 1024 * 1024) {
        throw FunctionError{413, "The watermark must be at most 2 MB"};
    }
    const std::string key = "watermarks/" + user + "/" + randomToken(9) + extension;
    call.app.objects.put(key, bytes);
    Tx tx(call.app.admin);
    tx.exec("UPDATE private.users SET watermark_url = $2 WHERE user_id::text = $1", {user, key});
    tx.commit();
    return FunctionReply{200, Json{{"status", true}, {"data", Json{{"watermark_url", key}}}}};
}

FunctionReply watermarkDelete(FunctionCall &call)
{
    const std::string user = requireUser(call);
    Tx tx(call.app.admin);
    tx.exec("UPDATE private.users SET watermark_url = NULL WHERE user_id::text = $1", {user});
    tx.commit();
    return FunctionReply{200, Json{{"status", true}, {"message", "Watermark removed"}}};
}

} // namespace lv
