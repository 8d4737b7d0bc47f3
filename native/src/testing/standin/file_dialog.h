// Stand-in file dialogs: each call takes the next answer from a queue that
// the test fills (a chosen path, a cancel, a failure) and is recorded with the
// kind of dialog and its filter. With the queue empty the user cancels.
// For one thread at a time.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_dialog.h"

namespace quillon {

class StandinFileDialogs final : public FileDialogPort {
public:
    struct Call {
        FileDialogKind kind;
        FileDialogFilter filter;
        bool operator==(const Call&) const = default;
    };

    // --- what a test arranges ---
    void answer_path(std::string path);
    void answer_cancel();
    void answer_failure(std::uint32_t error);
    // The user takes their time: each dialog runs this (on the dialog's
    // thread) before it answers.
    void take_time(std::function<void()> user);

    // --- what a test checks ---
    // The newest STANDIN_RECORD_LIMIT at most.
    const std::vector<Call>& calls() const { return calls_; }
    std::size_t answers_left() const { return answers_.size(); }

    // --- FileDialogPort ---
    FileDialogAnswer choose_file(FileDialogKind kind, FileDialogFilter filter) override;

private:
    std::deque<FileDialogAnswer> answers_;
    std::function<void()> user_;
    std::vector<Call> calls_;
};

}  // namespace quillon
