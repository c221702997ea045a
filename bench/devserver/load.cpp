// Closed-loop HTTP load: each thread keeps one connection and sends the next GET when the last
// answer arrived. Prints requests per second and latency percentiles as one JSON line.
//   devserver_bench_load <host> <port> <path> <threads> <seconds> [Header: value]...
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s host port path threads seconds [Header: value]...\n",
                     argv[0]);
        return 2;
    }
    const std::string host = argv[1];
    const int port = std::atoi(argv[2]);
    const std::string path = argv[3];
    const int threads = std::max(1, std::atoi(argv[4]));
    const double seconds = std::atof(argv[5]);
    httplib::Headers headers;
    for (int i = 6; i < argc; ++i) {
        const std::string h = argv[i];
        const size_t colon = h.find(':');
        if (colon != std::string::npos) {
            headers.emplace(h.substr(0, colon), h.substr(h.find_first_not_of(' ', colon + 1)));
        }
    }

    using Clock = std::chrono::steady_clock;
    std::atomic<bool> stop{false};
    std::atomic<long> failures{0};
    std::vector<std::vector<double>> latencies(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            httplib::Client client(host, port);
            client.set_keep_alive(true);
            auto &mine = latencies[static_cast<size_t>(t)];
            while (!stop.load(std::memory_order_relaxed)) {
                const auto sent = Clock::now();
                auto res = client.Get(path, headers);
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                if (!res || res->status != 200) {
                    ++failures;
                    continue;
                }
                mine.push_back(ms);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto &w : workers) {
        w.join();
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto &l : latencies) {
        all.insert(all.end(), l.begin(), l.end());
    }
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) {
        return all.empty() ? 0.0
                           : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))];
    };
    std::printf("{\"requests\": %zu, \"failures\": %ld, \"seconds\": %.3f, \"rps\": %.1f, "
                "\"p50_ms\": %.3f, \"p95_ms\": %.3f, \"p99_ms\": %.3f}\n",
                all.size(), failures.load(), elapsed, all.size() / elapsed, pct(0.50), pct(0.95),
                pct(0.99));
    return failures.load() == 0 ? 0 : 1;
}
