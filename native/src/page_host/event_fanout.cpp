/*
 * Keeps every open event stream in a map by id under one mutex. open queues a first frame that
 * carries the stream's id, subscribe edits a stream's event set, and emit appends a frame to the
 * queue of each subscribed stream. The server drains a queue through take, which arms a wake
 * callback when the queue is empty; queuing a frame or dropping the stream fires that callback
 * once and clears it. A stream whose queue would pass the byte cap is dropped rather than waited
 * on, and a heartbeat thread queues a comment on idle streams.
 */
#include "page_host/event_fanout.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace quillon {

std::string sse_frame(std::string_view json) {
    std::string frame;
    std::size_t start = 0;
    for (;;) {
        const auto end = json.find('\n', start);
        // When no newline is left, end is npos and substr takes the rest, so "a\nb" becomes "data:
        // a\ndata: b\n\n".
        frame.append("data: ").append(json.substr(start, end - start)).append("\n");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return frame.append("\n");
}

std::string event_json(std::string_view event, std::string_view payload) {
    // Dumped as a JSON string with invalid UTF-8 replaced rather than thrown on; the payload is
    // inserted as given.
    const auto name = nlohmann::json(std::string(event)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return "{\"event\":" + name + ",\"payload\":" + std::string(payload.empty() ? "null" : payload) + "}";
}

bool is_event_name(std::string_view name) {
    return !name.empty() && name.size() <= MAX_EVENT_NAME_BYTES &&
           std::ranges::none_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// beater_ is the last member, so the mutex, map and flags exist before beat starts.
EventFanout::EventFanout(std::chrono::milliseconds heartbeat) : heartbeat_(heartbeat), beater_([this] { beat(); }) {}

EventFanout::~EventFanout() {
    close();
    // close sets closed_ and notifies, which ends beat's loop so the join returns.
    beater_.join();
}

std::shared_ptr<EventStream> EventFanout::open(std::string_view window_label) {
    auto stream = std::make_shared<EventStream>();
    {
        std::lock_guard lock(mutex_);
        // The stream built outside the lock is simply discarded when it is refused.
        if (closed_ || streams_.size() >= MAX_EVENT_STREAMS) return nullptr;
        stream->id = next_id_++;
        stream->label = window_label;
        stream->queued = sse_frame(event_json("__stream", "{\"stream\":" + std::to_string(stream->id) + "}"));
        streams_.emplace(stream->id, stream);
    }
    // Wakes the heartbeat thread, which sleeps without a timeout while no stream is open.
    changed_.notify_all();
    return stream;
}

Subscription EventFanout::subscribe(std::uint64_t stream_id, std::string_view window_label, std::string_view event,
                                    bool listen) {
    std::lock_guard lock(mutex_);
    const auto found = streams_.find(stream_id);
    // A label that does not match is answered like an unknown id, so a caller cannot change
    // another window's stream.
    if (found == streams_.end() || found->second->label != window_label) return Subscription::no_stream;
    if (listen)
        found->second->events.emplace(event);
    else if (const auto at = found->second->events.find(event); at != found->second->events.end())
        found->second->events.erase(at);
    return Subscription::done;
}

void EventFanout::queue_locked(EventStream& stream, std::string_view frame) {
    // With the 1 MiB cap (1,048,576 bytes), 1,048,000 bytes queued plus a 600-byte frame exceeds
    // it, and the stream is dropped and closed.
    if (stream.queued.size() + frame.size() > MAX_QUEUED_EVENT_BYTES) return drop_locked(stream);
    stream.queued.append(frame);
    if (auto wake = std::exchange(stream.wake, nullptr)) wake();
}

void EventFanout::emit(std::string_view event, std::string_view payload) {
    if (!is_event_name(event)) return;
    const auto frame = sse_frame(event_json(event, payload));
    std::lock_guard lock(mutex_);
    for (auto it = streams_.begin(); it != streams_.end();) {
        // The iterator advances first, because queue_locked may drop the stream and erase this
        // entry.
        auto& stream = *(it++)->second;
        if (stream.events.contains(event)) queue_locked(stream, frame);
    }
}

StreamTake EventFanout::take(EventStream& stream, const std::function<void()>& park, std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    if (stream.closed) return {{}, true};
    if (stream.queued.empty()) {
        // park runs under the lock before wake is armed, so an emit cannot fire wake before the
        // connection is parked.
        park();
        stream.wake = std::move(wake);
        return {};
    }
    return {std::exchange(stream.queued, {}), false};
}

void EventFanout::forget(EventStream& stream) {
    std::lock_guard lock(mutex_);
    // No wake is called here, since the connection it would resume is gone.
    stream.wake = nullptr;
    stream.closed = true;
    stream.queued.clear();
    streams_.erase(stream.id);
}

void EventFanout::end(EventStream& stream) {
    std::lock_guard lock(mutex_);
    drop_locked(stream);
}

void EventFanout::drop_locked(EventStream& stream) {
    stream.closed = true;
    stream.queued.clear();
    streams_.erase(stream.id);
    if (auto wake = std::exchange(stream.wake, nullptr)) wake();
}

void EventFanout::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        while (!streams_.empty()) drop_locked(*streams_.begin()->second);
    }
    changed_.notify_all();
}

std::size_t EventFanout::count() const {
    std::lock_guard lock(mutex_);
    return streams_.size();
}

bool EventFanout::is_listening(std::string_view window_label, std::string_view event) const {
    std::lock_guard lock(mutex_);
    return std::ranges::any_of(streams_, [&](const auto& entry) {
        return entry.second->label == window_label && entry.second->events.contains(event);
    });
}

// A comment now and then finds a page that went away. The thread sleeps
// without a timeout while no stream is open.
void EventFanout::beat() {
    std::unique_lock lock(mutex_);
    while (!closed_) {
        if (streams_.empty()) {
            changed_.wait(lock);
            continue;
        }
        // Any notification, or a spurious wake, restarts the full interval, so frequent opens
        // delay the beat.
        if (changed_.wait_for(lock, heartbeat_) == std::cv_status::no_timeout) continue;
        for (auto it = streams_.begin(); it != streams_.end();) {
            auto& stream = *(it++)->second;
            // Only streams with nothing queued get the comment line, which the event-stream format
            // ignores.
            if (stream.queued.empty()) queue_locked(stream, ":\n\n");
        }
    }
}

}  // namespace quillon
