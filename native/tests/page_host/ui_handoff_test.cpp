/*
 * Tests UiHandoff, which sends a call to the UI loop through the posting function it is given,
 * runs a park callback first, and hands the call's result to a deliver callback. A timeout, a
 * close or a thrown exception answer in the result's place. HeldTasks stands in for a busy UI
 * loop: it keeps posted tasks until run_all, so each test chooses when the loop runs. Delivered
 * gathers replies under a mutex and lets a test wait for them across threads. The tests check that
 * each call gets exactly one reply.
 */
#include "page_host/ui_handoff.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>

namespace quillon {
namespace {

// Tasks held until the test runs them, as a busy UI loop holds them.
struct HeldTasks {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    void post(std::function<void()> task) {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
    }
    void run_all() {
        // Tasks are swapped out under the lock and run after it is released. A task that posts
        // again therefore does not lock the same non-recursive mutex twice.
        std::deque<std::function<void()>> now;
        {
            std::lock_guard lock(mutex);
            now.swap(tasks);
        }
        for (auto& task : now) task();
    }
};

struct Delivered {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Result<std::string>> replies;
    UiHandoff::Deliver deliver() {
        return [this](Result<std::string> reply) {
            std::lock_guard lock(mutex);
            replies.push_back(std::move(reply));
            changed.notify_all();
        };
    }
    std::size_t wait_for(std::size_t count) {
        std::unique_lock lock(mutex);
        // The wait gives up after 60 seconds and returns the count, so a missing reply shows as a
        // smaller number instead of a hang.
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return replies.size() >= count; });
        return replies.size();
    }
};

TEST(UiHandoff, AReplyIsDeliveredOnceAfterTheParkAndOnlyFromTheUiLoop) {
    HeldTasks ui;
    Delivered delivered;
    std::vector<std::string> order;
    // start returns a refusal only when it will not take the call. Here it is empty, and park has
    // run before anything reaches the loop.
    UiHandoff handoff([&](std::function<void()> task) { ui.post(std::move(task)); }, std::chrono::minutes(2));
    const auto refused =
        handoff.start([] { return Result<std::string>::success("42"); }, [&] { order.push_back("park"); },
                      [&](Result<std::string> reply) {
                          order.push_back("deliver " + reply.value.value_or(reply.error));
                          delivered.deliver()(reply);
                      });
    EXPECT_FALSE(refused);
    EXPECT_EQ(handoff.waiting_count(), 1u);
    EXPECT_EQ(order, std::vector<std::string>{"park"});
    ui.run_all();
    EXPECT_EQ(order, (std::vector<std::string>{"park", "deliver 42"}));
    EXPECT_EQ(handoff.waiting_count(), 0u);
}

TEST(UiHandoff, ACallTheUiLoopNeverAnswersGetsTheTimeoutTextAndALateReplyIsDropped) {
    HeldTasks ui;
    Delivered delivered;
    // With a 1 ms timeout the timeout reply arrives while the task is still held, which is why the
    // test waits across threads. Running the task afterwards must not deliver a second time.
    UiHandoff handoff([&](std::function<void()> task) { ui.post(std::move(task)); }, std::chrono::milliseconds(1));
    handoff.start([] { return Result<std::string>::success("late"); }, [] {}, delivered.deliver());
    ASSERT_EQ(delivered.wait_for(1), 1u);
    ui.run_all();
    EXPECT_EQ(delivered.replies.size(), 1u);
    EXPECT_FALSE(delivered.replies[0].ok());
    EXPECT_EQ(delivered.replies[0].error, "The program did not answer in time");
}

TEST(UiHandoff, ClosingAnswersTheWaitingAndRefusesTheNewWithoutParking) {
    HeldTasks ui;
    Delivered delivered;
    auto handoff = std::make_unique<UiHandoff>([&](std::function<void()> task) { ui.post(std::move(task)); },
                                               std::chrono::minutes(2));
    handoff->start([] { return Result<std::string>::success("1"); }, [] {}, delivered.deliver());
    // close answers the waiting call at once with its text. A later start returns that text as a
    // refusal and calls neither park nor deliver.
    handoff->close("The program is closing");
    ASSERT_EQ(delivered.replies.size(), 1u);
    EXPECT_EQ(delivered.replies[0].error, "The program is closing");
    bool parked = false;
    const auto refused =
        handoff->start([] { return Result<std::string>{}; }, [&] { parked = true; }, delivered.deliver());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, "The program is closing");
    EXPECT_FALSE(parked);
    handoff.reset();
    ui.run_all();  // the task outlives the hand-off
    EXPECT_EQ(delivered.replies.size(), 1u);
}

TEST(UiHandoff, AThrowingCallAnswersWithItsText) {
    HeldTasks ui;
    Delivered delivered;
    UiHandoff handoff([&](std::function<void()> task) { ui.post(std::move(task)); }, std::chrono::minutes(2));
    // The exception's message comes back with "Internal error: " in front of it.
    handoff.start([]() -> Result<std::string> { throw std::runtime_error("boom"); }, [] {}, delivered.deliver());
    ui.run_all();
    ASSERT_EQ(delivered.replies.size(), 1u);
    EXPECT_EQ(delivered.replies[0].error, "Internal error: boom");
}

}  // namespace
}  // namespace quillon
