// Edge functions under /functions/v1/<name>: a table of named handlers.
#pragma once

#include "app.h"

#include <map>

namespace lv {

struct FunctionCall
{
    App &app;
    const httplib::Request &http;
    Caller caller;
    Json body; // null when the request had no body
};

struct FunctionReply
{
    int status = 200;
    Json body = Json::object();
};

using FunctionHandler = std::function<FunctionReply(FunctionCall &)>;

struct FunctionEntry
{
    FunctionHandler handler;
    size_t maxBodyBytes = 0; // 0: the max_body_bytes setting; uploads may need more
};

// Every function by name; add new ones to the table in functions.cpp.
const std::map<std::string, FunctionEntry, std::less<>> &functionTable();

void registerFunctions(httplib::Server &server, App &app);

} // namespace lv
