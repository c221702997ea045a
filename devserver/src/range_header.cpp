#include "range_header.h"

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cctype>
#include <cstring>

namespace {

std::atomic<int> httpPort{0};

using RecvFn = ssize_t (*)(int, void *, size_t, int);

bool isHttpSocket(int fd)
{
    const int port = httpPort.load();
    if (port == 0) {
        return false;
    }
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) != 0) {
        return false;
    }
    if (local.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<sockaddr_in *>(&local)->sin_port) == port;
    }
    if (local.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<sockaddr_in6 *>(&local)->sin6_port) == port;
    }
    return false;
}

// Renames "Range:" header lines in a buffer that starts a request, up to the end of its headers.
void rename(char *buf, size_t n)
{
    size_t i = 0;
    while (i < n && std::isupper(static_cast<unsigned char>(buf[i]))) {
        ++i;
    }
    if (i == 0 || i >= n || buf[i] != ' ') {
        return;
    }
    static const char needle[] = "\r\nrange:";
    const size_t m = sizeof needle - 1;
    for (; i + m <= n; ++i) {
        if (buf[i] == '\r' && i + 3 < n && buf[i + 1] == '\n' && buf[i + 2] == '\r' &&
            buf[i + 3] == '\n') {
            return; // end of the header block
        }
        bool hit = true;
        for (size_t k = 0; k < m && hit; ++k) {
            hit = std::tolower(static_cast<unsigned char>(buf[i + k])) == needle[k];
        }
        if (hit) {
            std::memcpy(buf + i + 2, "Items", 5);
        }
    }
}

} // namespace

extern "C" ssize_t recv(int fd, void *buf, size_t len, int flags)
{
    static const RecvFn real = reinterpret_cast<RecvFn>(dlsym(RTLD_NEXT, "recv"));
    const ssize_t n = real(fd, buf, len, flags);
    if (n > 0 && !(flags & MSG_PEEK) && isHttpSocket(fd)) {
        rename(static_cast<char *>(buf), static_cast<size_t>(n));
    }
    return n;
}

namespace lv {

void renameRangeHeadersOnPort(int port)
{
    httpPort.store(port);
}

} // namespace lv
