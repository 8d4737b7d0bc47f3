// What the HTTP server's event loop cannot see for itself, watched from a
// thread of its own: a connection that is slow to send its request head
// (its socket is shut down at the deadline, however it trickles), and a
// parked event stream whose page went away (the loop does not look at a
// parked connection, so without this only the next heartbeat would find it).
// The thread sleeps in poll, with no timeout while no head is awaited.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace quillon {

#ifdef _WIN32
using WatchedSocket = std::uintptr_t;  // SOCKET
#else
using WatchedSocket = int;
#endif

class ConnectionWatch {
public:
    using Clock = std::chrono::steady_clock;

    ConnectionWatch();
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    // Whether the watch could start (it needs a socket of its own to wake).
    bool started() const;
    // Ends the thread; nothing is shut down after it returns.
    void stop();

    // The connection waits for a request head: at `deadline` its socket is
    // shut down unless head_arrived came first. `connection` is any key that
    // is unique while the connection lives.
    void await_head(const void* connection, WatchedSocket socket, Clock::time_point deadline);
    // False when the deadline has already cut the connection.
    bool head_arrived(const void* connection);

    // The connection's event stream is parked: `gone` runs once, on the
    // watch's thread and outside its lock, when the peer closes the
    // connection (or sends anything more, which a page never does).
    void watch_parked(const void* connection, WatchedSocket socket, std::function<void()> gone);
    void unwatch_parked(const void* connection);

    // The server closed the connection; must come before its socket is closed.
    void forget(const void* connection);

private:
    struct Head {
        WatchedSocket socket;
        Clock::time_point deadline;
        bool cut = false;
    };
    struct Parked {
        WatchedSocket socket;
        std::function<void()> gone;
    };

    void run();
    void wake();

    std::mutex mutex_;
    std::map<const void*, Head> heads_;
    std::map<const void*, Parked> parked_;
    bool stopping_ = false;
    WatchedSocket wake_socket_;
    bool started_ = false;
    std::thread thread_;
};

}  // namespace quillon
