/*
 * Answers the process questions on Linux from /proc and the effective user id, while the elevated
 * restart and autostart only answer the fixed texts the page shows.
 */
#include "platform/posix/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quillon {

namespace {

constexpr std::uintptr_t ACCESS_DENIED = 5;

}  // namespace

Result<std::string> PosixProcess::executable_path() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return Result<std::string>::failure(std::strerror(errno));
    // readlink writes no terminating null, so the length it returns is the path's size.
    path.resize(static_cast<std::size_t>(length));
    return Result<std::string>::success(std::move(path));
}

bool PosixProcess::is_elevated() { return geteuid() == 0; }

// Fails on every call without starting anything.
std::uintptr_t PosixProcess::start_elevated(std::string_view) { return ACCESS_DENIED; }

std::string PosixProcess::start_failure_text(std::uintptr_t) { return std::string(NO_ELEVATED_RESTART_TEXT); }

std::string PosixProcess::no_autostart_text() { return std::string(NO_AUTOSTART_TEXT); }

}  // namespace quillon
