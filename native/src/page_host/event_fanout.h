// The fan-out of the program's events to the pages' event streams. A stream
// keeps a bounded queue; the server takes from it when its connection can
// write, and parks the connection while the queue is empty. Nothing here
// waits on a page: a page that falls behind loses its stream.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace quillon {

inline constexpr std::size_t MAX_EVENT_STREAMS = 16;
inline constexpr std::size_t MAX_QUEUED_EVENT_BYTES = 1 << 20;
inline constexpr std::size_t MAX_EVENT_NAME_BYTES = 256;

struct EventStream {
    std::uint64_t id = 0;
    std::string label;
    std::set<std::string, std::less<>> events;
    std::string queued;  // frames not yet taken
    bool closed = false;
    // Set while the connection is parked on an empty queue: called (once)
    // under the fan-out's lock when there is something to send again.
    std::function<void()> wake;
};

// "data: " lines of the text and the blank line that ends the message.
std::string sse_frame(std::string_view json);
// {"event":…,"payload":…}; an empty payload is null.
std::string event_json(std::string_view event, std::string_view payload);
bool is_event_name(std::string_view name);

enum class Subscription { done, no_stream };

struct StreamTake {
    std::string text;    // what to send now; empty when parked or ended
    bool ended = false;  // the stream is over: end the response
};

class EventFanout {
public:
    explicit EventFanout(std::chrono::milliseconds heartbeat);
    ~EventFanout();
    EventFanout(const EventFanout&) = delete;
    EventFanout& operator=(const EventFanout&) = delete;

    // A new stream with its first message queued, or null over the cap or
    // once closed.
    std::shared_ptr<EventStream> open(std::string_view window_label);
    Subscription subscribe(std::uint64_t stream_id, std::string_view window_label, std::string_view event, bool listen);
    void emit(std::string_view event, std::string_view payload);
    // What is queued. When nothing is, `park` runs under the lock and the
    // stream's wake is armed with `wake`.
    StreamTake take(EventStream& stream, const std::function<void()>& park, std::function<void()> wake);
    // The connection of the stream is gone.
    void forget(EventStream& stream);
    // Ends the stream from outside its connection (its page went away): a
    // parked connection is woken to finish its response.
    void end(EventStream& stream);
    // Ends every stream (waking the parked ones) and refuses new ones.
    void close();

    std::size_t count() const;
    bool is_listening(std::string_view window_label, std::string_view event) const;

private:
    void drop_locked(EventStream& stream);
    void queue_locked(EventStream& stream, std::string_view frame);
    void beat();

    const std::chrono::milliseconds heartbeat_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint64_t, std::shared_ptr<EventStream>> streams_;
    std::uint64_t next_id_ = 1;
    bool closed_ = false;
    std::thread beater_;
};

}  // namespace quillon
