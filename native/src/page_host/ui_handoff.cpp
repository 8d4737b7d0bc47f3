/*
 * Hands page calls to the UI loop and makes sure each accepted call is answered once. Book keeps
 * the waiting calls by id with their deadlines; the hand-off, its watcher thread and every task
 * posted to the UI loop share it. start records the call, parks the request and posts the work,
 * whose reply answer delivers; the watcher delivers a timeout when a deadline passes, and close
 * answers every call still waiting. Each path delivers under the mutex and removes the entry, so a
 * later reply for the same id finds nothing.
 */
#include "page_host/ui_handoff.h"

#include <algorithm>

namespace quillon {

struct UiHandoff::Book {
    struct Waiting {
        Deliver deliver;
        std::chrono::steady_clock::time_point deadline;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::uint64_t, Waiting> waiting;
    std::uint64_t next_id = 1;
    bool closed = false;
    std::chrono::milliseconds bound{};
    std::function<bool()> waiting_on_user;

    // A reply whose call already timed out or was closed finds no entry and is dropped.
    void answer(std::uint64_t id, Result<std::string> reply) {
        std::lock_guard lock(mutex);
        const auto found = waiting.find(id);
        if (found == waiting.end()) return;
        found->second.deliver(std::move(reply));
        waiting.erase(found);
    }

    // Sleeps without a timeout while no call waits: an idle host wakes nobody.
    void watch_deadlines() {
        std::unique_lock lock(mutex);
        while (!closed) {
            if (waiting.empty()) {
                changed.wait(lock);
                continue;
            }
            // A linear search for the earliest deadline on each pass.
            const auto first = std::ranges::min_element(
                waiting, [](const auto& a, const auto& b) { return a.second.deadline < b.second.deadline; });
            // When the UI loop is waiting on the person, an overdue call gets a fresh bound
            // instead of failing; waiting_on_user is called with the mutex held.
            if (std::chrono::steady_clock::now() >= first->second.deadline && waiting_on_user && waiting_on_user()) {
                first->second.deadline = std::chrono::steady_clock::now() + bound;
                continue;
            }
            if (std::chrono::steady_clock::now() >= first->second.deadline) {
                first->second.deliver(Result<std::string>::failure("The program did not answer in time"));
                waiting.erase(first);
                continue;
            }
            // Wakes at the deadline or when start or close notifies, so a new earlier deadline or
            // closing is seen.
            changed.wait_until(lock, first->second.deadline);
        }
    }
};

UiHandoff::UiHandoff(Post post_to_ui, std::chrono::milliseconds reply_bound, std::function<bool()> waiting_on_user)
    : post_(std::move(post_to_ui)),
      bound_(reply_bound),
      book_([&] {
          auto book = std::make_shared<Book>();
          book->bound = reply_bound;
          book->waiting_on_user = std::move(waiting_on_user);
          return book;
      }()),
      watcher_([book = book_] { book->watch_deadlines(); }) {}

UiHandoff::~UiHandoff() {
    // close sets closed and wakes the watcher, so join returns; tasks still queued on the UI loop
    // keep the Book alive.
    close("The program is closing");
    watcher_.join();
}

std::optional<Result<std::string>> UiHandoff::start(std::function<Result<std::string>()> work,
                                                    const std::function<void()>& park, Deliver deliver) {
    if (!post_) return Result<std::string>::failure("The program is not ready");
    std::uint64_t id = 0;
    {
        std::lock_guard lock(book_->mutex);
        if (book_->closed) return Result<std::string>::failure("The program is closing");
        id = book_->next_id++;
        book_->waiting.emplace(id, Book::Waiting{std::move(deliver), std::chrono::steady_clock::now() + bound_});
        // park runs before the lock is released, and deliver needs that lock, so deliver can never
        // come first.
        park();
    }
    book_->changed.notify_all();
    post_([book = book_, id, work = std::move(work)] {
        Result<std::string> reply;
        try {
            reply = work();
        } catch (const std::exception& e) {
            // A thrown std::exception becomes a failure reply, so the call is still answered.
            reply = Result<std::string>::failure(std::string("Internal error: ") + e.what());
        }
        book->answer(id, std::move(reply));
    });
    return std::nullopt;
}

void UiHandoff::close(const std::string& text) {
    {
        std::lock_guard lock(book_->mutex);
        book_->closed = true;
        // Calling close again finds no waiting calls and delivers nothing.
        for (auto& [id, call] : book_->waiting) call.deliver(Result<std::string>::failure(text));
        book_->waiting.clear();
    }
    book_->changed.notify_all();
}

std::size_t UiHandoff::waiting_count() const {
    std::lock_guard lock(book_->mutex);
    return book_->waiting.size();
}

}  // namespace quillon
