// The hand-off of page calls to the UI loop. The server thread never waits
// for the UI loop: it parks the request, and the answer (the call's reply,
// a timeout, or the host closing) wakes it again, exactly once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/result.h"

namespace quillon {

class UiHandoff {
public:
    using Post = std::function<void(std::function<void()>)>;
    // Runs under the hand-off's lock, exactly once per accepted call, with the
    // call's JSON text or its bare error text.
    using Deliver = std::function<void(Result<std::string>)>;

    // A call waits for the program at most `reply_bound`; while
    // `waiting_on_user` says the UI loop waits on the person (a file dialog,
    // the elevation prompt), the bound starts again.
    UiHandoff(Post post_to_ui, std::chrono::milliseconds reply_bound, std::function<bool()> waiting_on_user = {});
    ~UiHandoff();
    UiHandoff(const UiHandoff&) = delete;
    UiHandoff& operator=(const UiHandoff&) = delete;

    // Queues `work` on the UI loop. `park` runs first, under the lock, so
    // that `deliver` can never come before it. A call refused at once (the
    // host is closing, no UI loop) returns its reply and neither parks nor
    // delivers.
    std::optional<Result<std::string>> start(std::function<Result<std::string>()> work,
                                             const std::function<void()>& park, Deliver deliver);
    // Answers every waiting call with `text` and refuses new ones.
    void close(const std::string& text);
    std::size_t waiting_count() const;

private:
    // Shared with the tasks on the UI loop, which may run after the host is gone.
    struct Book;
    Post post_;
    const std::chrono::milliseconds bound_;
    std::shared_ptr<Book> book_;
    std::thread watcher_;
};

}  // namespace quillon
