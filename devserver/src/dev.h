// Development-only endpoints under /dev (registered only in dev mode) and fault injection.
#pragma once

#include "app.h"

namespace lv {

void registerDev(httplib::Server &server, App &app);

// Applies an injected fault to the request, if one matches. Answers true when the request was
// answered (or its connection dropped) and must not reach the normal handlers.
bool applyFault(App &app, const httplib::Request &req, httplib::Response &res);

} // namespace lv
