// The object store's HTTP side: presigned PUT targets and signed /media downloads.
#pragma once

#include "app.h"

namespace lv {

void registerStorage(httplib::Server &server, App &app);

// S3's error document; clients of the bucket read Code and Message.
void sendS3Error(httplib::Response &res, int status, const std::string &code,
                 const std::string &message);

// The signature of a /media address: HMAC-SHA256 of "<path>:<exp>", Base64url without padding.
std::string mediaSignature(const std::string &secret, const std::string &path, int64_t exp);

} // namespace lv
