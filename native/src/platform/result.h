// What an operation that can fail answers, in one shape for the whole
// program: the value it made or the text of its failure, never both. A file
// read, a settings reader, a command's reply (its JSON text), a page call's
// reply and a started server all answer a Result; an operation that makes
// nothing answers an Outcome.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quillon {

template <typename T>
struct Result {
    std::optional<T> value;
    std::string error;  // empty on success

    bool ok() const { return value.has_value(); }

    static Result success(T made) { return Result{std::move(made), {}}; }
    static Result failure(std::string text) { return Result{std::nullopt, std::move(text)}; }

    bool operator==(const Result&) const = default;
};

// Success, or the text of the failure.
struct Outcome {
    bool failed = false;
    std::string error;  // empty on success

    bool ok() const { return !failed; }

    static Outcome success() { return {}; }
    static Outcome failure(std::string text) { return Outcome{true, std::move(text)}; }

    bool operator==(const Outcome&) const = default;
};

}  // namespace quillon
