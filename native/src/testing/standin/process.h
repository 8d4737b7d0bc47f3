// Stand-in process: an executable path, an elevation answer and the result of
// an elevated start that the test sets, each failing on request, and a record
// of the elevated starts asked for. For one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace quillon {

inline constexpr std::string_view STANDIN_EXECUTABLE = "C:\\Program Files\\Quillon\\quillon.exe";

class StandinProcess final : public ProcessPort {
public:
    // --- what a test arranges ---
    void set_executable_path(std::string path) { path_ = std::move(path); }
    // Every later executable_path() fails with `error`; an empty text heals it.
    void fail_executable_path(std::string error) { path_error_ = std::move(error); }
    void set_elevated(bool elevated) { elevated_ = elevated; }
    // What start_elevated answers: above 32 for a started program (the default).
    void answer_elevated_start(std::uintptr_t value) { start_answer_ = value; }

    // --- what a test checks ---
    const std::vector<std::string>& elevated_starts() const { return starts_; }

    // --- ProcessPort ---
    Result<std::string> executable_path() override;
    bool is_elevated() override { return elevated_; }
    std::uintptr_t start_elevated(std::string_view path) override;

private:
    std::string path_{STANDIN_EXECUTABLE};
    std::string path_error_;
    bool elevated_ = false;
    std::uintptr_t start_answer_ = 42;
    std::vector<std::string> starts_;
};

}  // namespace quillon
