// Tables and procedures under /rest/v1, answered like PostgREST.
#pragma once

#include "app.h"

namespace lv {

void registerRest(httplib::Server &server, App &app);

} // namespace lv
