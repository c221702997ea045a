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

// Functions answer a JSON object with "message" when they refuse; handlers throw this.
struct FunctionError
{
    int status;
    std::string message;
};

const Json &requireObjectBody(const FunctionCall &call);
// The signed-in caller's user id; 401 for anyone else.
std::string requireUser(const FunctionCall &call);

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
