// A bare TCP client on 127.0.0.1 for requests no HTTP library would send:
// floods, trickles, bodies that never end. Every read waits at most
// WAIT_BOUND.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <psapi.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace quillon::testing {

// The resident memory of this process, in bytes.
inline std::size_t resident_bytes() {
#ifdef _WIN32
    // Zeroed so that a failed query returns 0.
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize;
#else
    // statm holds sizes in pages, the total first and the resident set second; e.g. 2500 resident
    // pages of 4096 bytes give 10240000 bytes.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

struct RawResponse {
    // Also 0 when the head came but did not start with "HTTP/1.".
    int status = 0;  // 0: none came
    std::string head, body;
};

class RawClient {
public:
    // The bounds are set before connecting; a failed connect is reported only through connected().
    RawClient(std::uint16_t port, std::chrono::milliseconds read_bound) {
#ifdef _WIN32
        WSADATA data;
        // Winsock must be started before socket() can be used.
        WSAStartup(MAKEWORD(2, 2), &data);
#endif
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        set_read_bound(read_bound);
        // As a browser does: no delay of small writes.
        int yes = 1;
        setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() {
#ifdef _WIN32
        closesocket(socket_);
#else
        ::close(socket_);
#endif
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }

    // How long one read or write waits for the host.
    void set_read_bound(std::chrono::milliseconds read_bound) {
#ifdef _WIN32
        const DWORD bound = static_cast<DWORD>(read_bound.count());
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&bound), sizeof bound);
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&bound), sizeof bound);
#else
        // Split into seconds and microseconds: 1500 ms gives 1 s and 500000 µs.
        timeval bound{static_cast<time_t>(read_bound.count() / 1000),
                      static_cast<suseconds_t>(read_bound.count() % 1000 * 1000)};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
#endif
    }

    // False once the host no longer takes what is sent.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
#ifdef _WIN32
            const int sent = ::send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
#else
            // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
            // SIGPIPE, so the loop returns false and the test process lives on.
            const auto sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
#endif
            // A timeout, a reset and a closed connection all count as the host no longer taking
            // bytes.
            if (sent <= 0) return false;
            // A partial write only removes what was sent; the loop continues with the rest.
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // One response: its head, then a body of its Content-Length.
    RawResponse read_response() {
        RawResponse response;
        std::size_t head_end = std::string::npos;
        // Reads until the blank line that ends the head; any bytes past it stay in buffer_ for the
        // body or the next response.
        while ((head_end = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!read_more()) return response;
        response.head = buffer_.substr(0, head_end + 4);
        buffer_.erase(0, head_end + 4);
        // "HTTP/1.1 " is 9 characters, so atoi reads the code, e.g. 200 from "HTTP/1.1 200 OK".
        if (response.head.starts_with("HTTP/1.")) response.status = std::atoi(response.head.c_str() + 9);
        // Header names are matched in lower case; 15 is the length of "content-length:", and
        // strtoull skips the spaces after it.
        const auto at = lower(response.head).find("content-length:");
        const std::size_t length =
            at == std::string::npos ? 0 : std::strtoull(response.head.c_str() + at + 15, nullptr, 10);
        // If the host stops sending, the body is cut short rather than waited for past the read
        // bound.
        while (buffer_.size() < length)
            if (!read_more()) break;
        response.body = buffer_.substr(0, length);
        // Erases only what is present, so a short body empties buffer_ instead of erasing too far.
        buffer_.erase(0, std::min(length, buffer_.size()));
        return response;
    }

    // Whether the host ended the connection (a read finds its end, not a timeout).
    bool host_closed() {
        char byte;
        // A byte that does arrive is consumed, and the answer is then false.
        const auto got = ::recv(socket_, &byte, 1, 0);
        if (got == 0) return true;
#ifdef _WIN32
        return got < 0 && WSAGetLastError() != WSAETIMEDOUT;
#else
        return got < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
#endif
    }

private:
    static std::string lower(std::string text) {
        for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    // False on close, error or timeout; the bytes already read stay in buffer_.
    bool read_more() {
        char chunk[16384];
        const auto got = ::recv(socket_, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

#ifdef _WIN32
    SOCKET socket_;
#else
    int socket_;
#endif
    bool connected_ = false;
    // Bytes received but not yet handed out, kept across read_response calls.
    std::string buffer_;
};

}  // namespace quillon::testing
