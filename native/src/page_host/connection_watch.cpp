/*
 * Runs one background thread that polls a loopback wake socket plus the socket of each parked
 * connection, with a timeout set by the earliest head deadline not yet cut. Callers change the
 * entries under the mutex through await_head, watch_parked, unwatch_parked and forget, then send a
 * byte to the wake socket so the poll rebuilds its set. When a head deadline passes, the thread
 * shuts that socket down and marks it cut, which head_arrived then reports. When a parked socket
 * shows data, end of stream, an error or POLLNVAL, its callback is removed and run after the lock
 * is released.
 */
#include "page_host/connection_watch.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace quillon {
namespace {

#ifdef _WIN32
constexpr WatchedSocket NO_SOCKET = INVALID_SOCKET;
constexpr int PEEK_FLAGS = MSG_PEEK;  // the server's sockets do not block
void close_socket(WatchedSocket s) { closesocket(s); }
int poll_sockets(pollfd* fds, std::size_t count, int timeout_ms) {
    return WSAPoll(fds, static_cast<ULONG>(count), timeout_ms);
}
bool would_block() { return WSAGetLastError() == WSAEWOULDBLOCK; }
void shut_down(WatchedSocket s) { ::shutdown(s, SD_BOTH); }
#else
constexpr WatchedSocket NO_SOCKET = -1;
constexpr int PEEK_FLAGS = MSG_PEEK | MSG_DONTWAIT;
void close_socket(WatchedSocket s) { ::close(s); }
int poll_sockets(pollfd* fds, std::size_t count, int timeout_ms) { return ::poll(fds, count, timeout_ms); }
// EINTR counts with the would-block codes, so an interrupted peek reads as nothing having
// happened.
bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }
void shut_down(WatchedSocket s) { ::shutdown(s, SHUT_RDWR); }
#endif

// A datagram socket connected to itself: what it is sent wakes the poll, and
// no other program can send to it.
WatchedSocket open_wake_socket() {
#ifdef _WIN32
    WSADATA data;
    // Windows needs WSAStartup before any socket call, and this is the first one here.
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    const WatchedSocket s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == NO_SOCKET) return NO_SOCKET;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left zero so the system picks one; getsockname reads back the chosen address,
    // and connect aims the socket at it, so its own sends land in its own receive queue.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close_socket(s);
        return NO_SOCKET;
    }
#ifdef _WIN32
    u_long yes = 1;
    // Non-blocking, so drain's loop ends once the queue is empty instead of waiting; elsewhere
    // MSG_DONTWAIT does the same per call.
    ioctlsocket(s, FIONBIO, &yes);
#endif
    return s;
}

// Empties every pending wake byte so the next poll does not return at once; several wakes sent
// during one pass collapse into a single rebuild.
void drain(WatchedSocket s) {
    char bytes[64];
#ifdef _WIN32
    while (::recv(s, bytes, sizeof bytes, 0) > 0) {
    }
#else
    while (::recv(s, bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
    }
#endif
}

// Whether the peer closed the connection or sent more; false when the poll
// woke for nothing.
bool peer_gone(WatchedSocket s) {
    char byte;
    const auto got = ::recv(s, &byte, 1, PEEK_FLAGS);
    // got > 0 means data and got == 0 means the peer closed; -1 with a would-block error is the
    // only case that returns false.
    return got >= 0 || !would_block();
}

}  // namespace

// If the wake socket cannot open, no thread starts, started_ stays false and wake does nothing.
ConnectionWatch::ConnectionWatch() : wake_socket_(open_wake_socket()) {
    started_ = wake_socket_ != NO_SOCKET;
    if (started_) thread_ = std::thread([this] { run(); });
}

ConnectionWatch::~ConnectionWatch() {
    stop();
    // Closed only after stop has joined the thread, so the poll never sees a closed wake socket.
    if (started_) close_socket(wake_socket_);
}

bool ConnectionWatch::started() const { return started_; }

void ConnectionWatch::stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, then woken, so a poll with no timeout returns and the loop sees the
        // flag.
        stopping_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
}

void ConnectionWatch::await_head(const void* connection, WatchedSocket socket, Clock::time_point deadline) {
    {
        std::lock_guard lock(mutex_);
        // Registering the same key again replaces the earlier entry and clears cut.
        heads_[connection] = Head{socket, deadline, false};
    }
    wake();
}

bool ConnectionWatch::head_arrived(const void* connection) {
    std::lock_guard lock(mutex_);
    const auto found = heads_.find(connection);
    // No entry, whether never awaited or already forgotten, counts as arrived; a cut entry stays
    // until forget, so every later call also returns false.
    if (found == heads_.end()) return true;
    if (found->second.cut) return false;
    heads_.erase(found);
    return true;
}

void ConnectionWatch::watch_parked(const void* connection, WatchedSocket socket, std::function<void()> gone) {
    {
        std::lock_guard lock(mutex_);
        parked_[connection] = Parked{socket, std::move(gone)};
    }
    wake();
}

void ConnectionWatch::unwatch_parked(const void* connection) {
    std::lock_guard lock(mutex_);
    parked_.erase(connection);
}

void ConnectionWatch::forget(const void* connection) {
    std::lock_guard lock(mutex_);
    heads_.erase(connection);
    parked_.erase(connection);
}

void ConnectionWatch::wake() {
    if (!started_) return;
    const char byte = 0;
    ::send(wake_socket_, &byte, 1, 0);
}

void ConnectionWatch::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // fds[0] is always the wake socket, and keys[i] belongs to fds[i + 1].
        std::vector<pollfd> fds{{wake_socket_, POLLIN, 0}};
        std::vector<const void*> keys;
        for (const auto& [key, parked] : parked_) {
            fds.push_back({parked.socket, POLLIN, 0});
            keys.push_back(key);
        }
        std::optional<Clock::time_point> next;
        for (const auto& [key, head] : heads_)
            if (!head.cut && (!next || head.deadline < *next)) next = head.deadline;
        int timeout_ms = -1;
        if (next) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
            // A deadline 2.3 ms ahead rounds up to 3; one already past gives a negative value
            // clamped to 0; anything over a minute is capped at 60000 and recomputed on the next
            // pass. With no head, -1 waits without a timeout.
            timeout_ms = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
        }
        lock.unlock();
        poll_sockets(fds.data(), fds.size(), timeout_ms);
        lock.lock();
        if (fds[0].revents != 0) drain(wake_socket_);

        // Shutting the socket down wakes the server's loop, which then
        // reads the end of the connection and closes it as its own.
        const auto now = Clock::now();
        for (auto& [key, head] : heads_) {
            if (head.cut || head.deadline > now) continue;
            shut_down(head.socket);
            head.cut = true;
        }
        std::vector<std::function<void()>> gone;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (fds[i + 1].revents == 0) continue;
            const auto found = parked_.find(keys[i]);
            // While the lock was released, the entry may have been removed or replaced with
            // another socket, so this poll result no longer applies to it.
            if (found == parked_.end() || found->second.socket != fds[i + 1].fd) continue;
            if ((fds[i + 1].revents & POLLNVAL) == 0 && !peer_gone(found->second.socket)) continue;
            // Moved out and erased together, so each callback runs once.
            gone.push_back(std::move(found->second.gone));
            parked_.erase(found);
        }
        if (gone.empty()) continue;
        lock.unlock();
        // Run outside the lock so a callback can call back into the watch without deadlock.
        for (auto& call : gone) call();
        lock.lock();
    }
}

}  // namespace quillon
