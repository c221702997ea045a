// Checks every request passes before routing, while its body is still unread: the Host it
// names, its declared size, and the development token of /dev.
#pragma once

#include "app.h"

namespace lv {

// Whether a Host header names this machine's loopback interface (with or without a port).
bool isLoopbackHost(std::string_view host);

// Answers the request and returns true when it is refused.
bool refuseAtGateway(App &app, const httplib::Request &req, httplib::Response &res);

// The development token scripts/devserver writes to <state>/dev-token (owner-only); throws
// std::runtime_error when it is missing, empty or readable by others.
std::string loadDevToken(const std::string &stateDir);

} // namespace lv
