// lumivast-devserver: the local stand-in for the hosted backend (REST, auth, functions).
#include "auth.h"
#include "demo_media.h"
#include "dev.h"
#include "functions.h"
#include "gateway.h"
#include "range_header.h"
#include "rest.h"
#include "storage.h"

#include <sys/socket.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

using namespace lv;

namespace {

// The database may still be starting; the catalogue is needed before the first request.
bool loadCatalogWithRetry(App &app)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        try {
            app.reloadCatalog();
            return true;
        } catch (const PgError &e) {
            if (attempt == 0 || attempt == 49) {
                logLine("[startup] database not ready: " + trim(e.message));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    Config config;
    try {
        config = Config::fromEnvironmentAndArgs(argc, argv);
    } catch (const std::exception &e) {
        std::cerr << "lumivast-devserver: " << e.what() << std::endl;
        return 2;
    }

    // Signals are taken by one thread so that the server can stop cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    if (config.dev) {
        try {
            config.devToken = loadDevToken(config.stateDir);
        } catch (const std::exception &e) {
            std::cerr << "lumivast-devserver: " << e.what() << std::endl;
            return 2;
        }
    }

    App app(config);
    if (!loadCatalogWithRetry(app)) {
        std::cerr << "lumivast-devserver: cannot reach PostgreSQL on " << config.pgHost << ":"
                  << config.pgPort << " (database " << config.dbName << ")" << std::endl;
        return 1;
    }

    // Pictures of the demo data are made once and kept; the first start makes them while the
    // server already answers.
    std::thread([&app] {
        try {
            const auto started = std::chrono::steady_clock::now();
            if (const int made = ensureDemoMedia(app.objects)) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started);
                logLine("[startup] generated " + std::to_string(made) + " demo pictures in " +
                        std::to_string(ms.count()) + " ms");
            }
        } catch (const std::exception &e) {
            logLine(std::string("[startup] demo pictures unavailable: ") + e.what());
        }
    }).detach();

    renameRangeHeadersOnPort(config.port);
    httplib::Server server;
    // A worker serves one connection for as long as it is kept alive; clients keep several
    // open, and closing them early (timeout, request count) races with their next request.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server.set_keep_alive_timeout(30);
    server.set_keep_alive_max_count(10000);
    // Headers and body go out as separate writes; Nagle would hold the body for the peer's
    // delayed ACK (40 ms per request).
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(64 * 1024 * 1024);

    // Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let a
    // second server share the port silently.
    int listenSocket = -1;
    server.set_socket_options([&listenSocket](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket = sock;
    });
    server.set_pre_routing_handler([&app](const httplib::Request &req, httplib::Response &res) {
        if (refuseAtGateway(app, req, res)) {
            return httplib::Server::HandlerResponse::Handled;
        }
        if (app.config.dev && applyFault(app, req, res)) {
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_post_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        if (startsWith(req.path, "/auth/v1/") &&
            !req.get_header_value("X-Supabase-Api-Version").empty()) {
            res.set_header("X-Supabase-Api-Version", "2024-01-01");
        }
    });
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &req,
                                                                     httplib::Response &res) {
        if (!res.body.empty() || res.status != 404) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        if (startsWith(req.path, "/rest/v1")) {
            sendJson(res, 404,
                     Json{{"code", "PGRST125"},
                          {"details", nullptr},
                          {"hint", nullptr},
                          {"message", "Invalid path specified in request URL"}});
        } else if (startsWith(req.path, "/functions/v1")) {
            sendJson(res, 404,
                     Json{{"code", "NOT_FOUND"}, {"message", "Requested function was not found"}});
        } else {
            sendJson(res, 404, Json{{"message", "no Route matched with those values"}});
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_logger([](const httplib::Request &req, const httplib::Response &res) {
        if (req.path != "/health") {
            logLine("[http] " + req.method + " " + req.path + " " + std::to_string(res.status));
        }
    });

    server.Get("/health", [&app](const httplib::Request &, httplib::Response &res) {
        sendJson(res, 200, Json{{"status", "ok"}, {"dev", app.config.dev}});
    });
    registerRest(server, app);
    registerAuth(server, app);
    registerFunctions(server, app);
    registerStorage(server, app);
    if (config.dev) {
        registerDev(server, app);
    }

    std::thread stopper([&server, signals] {
        int sig = 0;
        sigwait(&signals, &sig);
        server.stop();
        // Idle keep-alive connections would hold the workers for seconds; nothing is lost.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        logLine("[shutdown] stopped");
        std::_Exit(0);
    });
    stopper.detach();

    // A server that just stopped may still hold the port for a moment.
    bool bound = false;
    for (int attempt = 0; attempt < 30 && !bound; ++attempt) {
        bound = server.bind_to_port(config.host, config.port);
        if (!bound) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (!bound) {
        std::cerr << "lumivast-devserver: cannot listen on " << config.host << ":" << config.port
                  << std::endl;
        return 1;
    }
    // The library listens with a backlog of 5; bursts of new connections (a client opening its
    // parallel connections, tests) would otherwise wait for SYN retransmits.
    if (listenSocket >= 0) {
        ::listen(listenSocket, 128);
    }
    logLine("[startup] listening on http://" + config.host + ":" + std::to_string(config.port) +
            (config.dev ? " (dev mode)" : ""));
    if (!server.listen_after_bind()) {
        return 1;
    }
    logLine("[shutdown] stopped");
    return 0;
}
