/*
 * Drives EventFanout directly, without a server. Streams are opened per window label, subscribed
 * to event names and drained with take. When frames are queued, take returns them; when nothing is
 * queued, it calls its park callback and keeps the wake callback for the next emit, heartbeat or
 * close. The tests cover routing, the stream cap, dropping a stream whose queue grows too large,
 * shutdown and the heartbeat.
 */
#include "page_host/event_fanout.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// An hour-long heartbeat interval, so no heartbeat frame or wake can arrive while these tests run.
constexpr auto NO_BEAT = std::chrono::hours(1);

TEST(EventFanout, EventsGoOnlyToStreamsThatListenAndWakeAParkedOneOnce) {
    EventFanout fanout(NO_BEAT);
    auto main = fanout.open("main");
    auto osd = fanout.open("osd");
    ASSERT_TRUE(main && osd);
    // The first take on a fresh stream returns its greeting frame naming the stream id, which is 1
    // for the first stream opened.
    EXPECT_EQ(fanout
                  .take(
                      *main, [] {}, nullptr)
                  .text,
              sse_frame(R"({"event":"__stream","payload":{"stream":1}})"));
    // A stream can only be subscribed through the label it was opened for, so the main stream
    // named as "osd" is refused.
    EXPECT_EQ(fanout.subscribe(main->id, "osd", "ping", true), Subscription::no_stream) << "not its own stream";
    EXPECT_EQ(fanout.subscribe(main->id, "main", "ping", true), Subscription::done);
    EXPECT_TRUE(fanout.is_listening("main", "ping"));
    EXPECT_FALSE(fanout.is_listening("osd", "ping"));

    int parks = 0, wakes = 0;
    EXPECT_TRUE(fanout
                    .take(
                        *main, [&] { ++parks; }, [&] { ++wakes; })
                    .text.empty());
    EXPECT_EQ(parks, 1);
    fanout.emit("ping", "1");
    fanout.emit("ping", "2");
    // Two emits while parked wake the stream once: a single park leaves a single wake to call.
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(fanout
                  .take(
                      *main, [] {}, nullptr)
                  .text,
              sse_frame(R"({"event":"ping","payload":1})") + sse_frame(R"({"event":"ping","payload":2})"));
    fanout.emit("other", "3");
    // An event nobody listens for and a name containing a newline both queue nothing, so the next
    // take is empty.
    fanout.emit("bad\nname", "4");
    EXPECT_TRUE(fanout
                    .take(
                        *main, [] {}, nullptr)
                    .text.empty());
    EXPECT_EQ(fanout.subscribe(main->id, "main", "ping", false), Subscription::done);
    EXPECT_FALSE(fanout.is_listening("main", "ping"));
}

TEST(EventFanout, StreamsAreCappedAndAStreamThatFallsBehindIsDropped) {
    EventFanout fanout(NO_BEAT);
    std::vector<std::shared_ptr<EventStream>> streams;
    for (std::size_t i = 0; i < MAX_EVENT_STREAMS; ++i) streams.push_back(fanout.open("osd"));
    EXPECT_EQ(fanout.open("osd"), nullptr);
    fanout.subscribe(streams[0]->id, "osd", "flood", true);
    const std::string payload = "\"" + std::string(64 << 10, 'x') + "\"";
    // Stream 0 is never drained, so each 64 KiB payload grows its queue until the fanout drops it.
    // The loop stops at the first drop, after at most 20 emits.
    for (int i = 0; i < 20 && fanout.count() == MAX_EVENT_STREAMS; ++i) fanout.emit("flood", payload);
    EXPECT_EQ(fanout.count(), MAX_EVENT_STREAMS - 1);
    EXPECT_TRUE(fanout
                    .take(
                        *streams[0], [] {}, nullptr)
                    .ended);
    EXPECT_NE(fanout.open("osd"), nullptr) << "its place is free again";
}

TEST(EventFanout, ClosingEndsEveryStreamAndWakesTheParked) {
    EventFanout fanout(NO_BEAT);
    auto stream = fanout.open("main");
    // This take consumes the greeting, so the next take finds nothing and parks.
    fanout.take(
        *stream, [] {}, nullptr);
    bool woken = false;
    fanout.take(
        *stream, [] {}, [&] { woken = true; });
    fanout.close();
    EXPECT_TRUE(woken);
    EXPECT_TRUE(fanout
                    .take(
                        *stream, [] {}, nullptr)
                    .ended);
    EXPECT_EQ(fanout.open("main"), nullptr);
    EXPECT_EQ(fanout.count(), 0u);
}

TEST(EventFanout, AHeartbeatWakesAParkedStream) {
    EventFanout fanout(std::chrono::milliseconds(1));
    auto stream = fanout.open("main");
    fanout.take(
        *stream, [] {}, nullptr);
    // The wake comes from the heartbeat rather than from this thread, so the flag is guarded by a
    // mutex and awaited on a condition variable for up to 60 seconds.
    std::mutex mutex;
    std::condition_variable changed;
    bool woken = false;
    fanout.take(
        *stream, [] {},
        [&] {
            std::lock_guard lock(mutex);
            woken = true;
            changed.notify_all();
        });
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return woken; }));
    lock.unlock();
    // A heartbeat is queued as an SSE comment frame that carries no data.
    EXPECT_EQ(fanout
                  .take(
                      *stream, [] {}, nullptr)
                  .text,
              ":\n\n");
}

}  // namespace
}  // namespace quillon
