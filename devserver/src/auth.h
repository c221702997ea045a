// Phone one-time-code sign-in under /auth/v1, shaped like the hosted auth service.
#pragma once

#include "app.h"

namespace lv {

void registerAuth(httplib::Server &server, App &app);

} // namespace lv
