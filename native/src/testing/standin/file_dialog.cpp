/*
 * Answers file dialogs from a queue a test fills, oldest answer first, recording each call through
 * keep_recent so only the recent ones are kept.
 */
#include "testing/standin/file_dialog.h"

#include "testing/standin/recent_records.h"

namespace quillon {

void StandinFileDialogs::answer_path(std::string path) {
    answers_.push_back(FileDialogAnswer{FileDialogAnswer::Kind::chosen, std::move(path), 0});
}

void StandinFileDialogs::answer_cancel() { answers_.push_back(FileDialogAnswer{}); }

void StandinFileDialogs::answer_failure(std::uint32_t error) {
    answers_.push_back(FileDialogAnswer{FileDialogAnswer::Kind::failed, {}, error});
}

void StandinFileDialogs::take_time(std::function<void()> user) { user_ = std::move(user); }

FileDialogAnswer StandinFileDialogs::choose_file(FileDialogKind kind, FileDialogFilter filter) {
    keep_recent(calls_, Call{kind, filter});
    // The delay callback runs before the queue is read, so it may queue the answer this very call
    // returns; an empty queue gives the same default answer that answer_cancel queues.
    if (user_) user_();
    if (answers_.empty()) return FileDialogAnswer{};
    FileDialogAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

}  // namespace quillon
