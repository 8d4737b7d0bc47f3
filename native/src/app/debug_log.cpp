/*
 * Carries each debug line two ways: into a capped in-memory buffer under its own mutex, and
 * through a LogChannel to one writer thread that appends it to a file under TEMP. init_file_logger
 * publishes the channel through an atomic pointer before it starts the writer, so lines logged in
 * between wait in the queue and are not lost. The writer marks a line as dealt with only when it
 * asks for the next one, and that is what flush_debug_log waits for. Closing the channel lets the
 * writer drain what is queued and then end.
 */
#include "app/debug_log.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/environment.h"
#include "platform/file_path.h"
#include "platform/file_system.h"
#include "app/program_context.h"
#include "hook/thread_start.h"
#include "text/utf.h"

namespace quillon {

bool LogChannel::send(std::string line) {
    {
        std::lock_guard hold(mutex_);
        if (closed_) return false;
        lines_.push_back(std::move(line));
    }
    ready_.notify_one();
    return true;
}

std::optional<std::string> LogChannel::receive() {
    std::unique_lock hold(mutex_);
    // Asking for the next line means the last one is dealt with.
    line_in_hand_ = false;
    // An empty queue at this point means every line sent so far has been written, which releases
    // wait_until_drained.
    if (lines_.empty()) drained_.notify_all();
    ready_.wait(hold, [&] { return closed_ || !lines_.empty(); });
    // The queue is empty here only once the channel is closed, which ends the writer's loop.
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    line_in_hand_ = true;
    return line;
}

void LogChannel::close() {
    {
        std::lock_guard hold(mutex_);
        closed_ = true;
    }
    ready_.notify_all();
    drained_.notify_all();
}

bool LogChannel::wait_until_drained(std::chrono::milliseconds bound) {
    std::unique_lock hold(mutex_);
    return drained_.wait_for(hold, bound, [&] { return closed_ || (lines_.empty() && !line_in_hand_); });
}

DebugLog::~DebugLog() {
    // Close comes before join because the writer ends only after receive sees the channel closed
    // and empty.
    if (channel) channel->close();
    if (writer.joinable()) writer.join();
}

std::string bounded_log_line(std::string_view line) {
    if (line.size() <= LOG_LINE_LIMIT) return std::string(line);
    // For example, a 5000-byte line keeps at most 4096 bytes, ending before any character that
    // would be cut, followed by " [cut: 5000 bytes]".
    return std::string(cut_utf8_at_boundary(line, LOG_LINE_LIMIT)) + " [cut: " + std::to_string(line.size()) +
           " bytes]";
}

void debug_log(std::string_view whole_line) {
    const std::string line = bounded_log_line(whole_line);
    DebugLog& log = program_context().log;
    {
        std::lock_guard hold(log.buffer_mutex);
        if (log.buffer.size() >= LOG_BUFFER_LIMIT) {
            // With 1000 lines held, the oldest 500 go and the new line makes 501.
            log.buffer.erase(log.buffer.begin(), log.buffer.begin() + static_cast<std::ptrdiff_t>(LOG_BUFFER_DROP));
        }
        log.buffer.emplace_back(line);
    }
    // Sent after the unlock: the file may order two threads' lines differently.
    if (LogChannel* sender = log.sender.load(std::memory_order_acquire)) {
        sender->send(line);
    }
}

void flush_debug_log(std::chrono::milliseconds bound) {
    if (LogChannel* sender = program_context().log.sender.load(std::memory_order_acquire)) {
        sender->wait_until_drained(bound);
    }
}

std::vector<std::string> take_debug_logs() {
    DebugLog& log = program_context().log;
    std::lock_guard hold(log.buffer_mutex);
    return std::exchange(log.buffer, {});
}

void start_file_logger_once() { std::call_once(program_context().log.init, init_file_logger); }

void init_file_logger() {
    ProgramContext& context = program_context();
    DebugLog& log = context.log;
    auto channel = std::make_shared<LogChannel>();
    LogChannel* empty = nullptr;
    // Only the caller that swaps its channel in for null goes on to start a writer.
    if (!log.sender.compare_exchange_strong(empty, channel.get(), std::memory_order_acq_rel)) return;
    log.channel = channel;
    try {
        log.writer =
            std::thread(log_writer_main, channel, std::ref(*context.ports.environment), std::ref(*context.ports.files));
    } catch (const std::system_error& error) {
        stop_on_thread_start_failure(error);
    }
}

std::optional<std::string> log_file_path(std::u16string_view temp_folder) {
    if (!is_valid_utf16(temp_folder)) return std::nullopt;
    return join_path(utf16_to_utf8(temp_folder), LOG_FILE_NAME);
}

void log_writer_main(std::shared_ptr<LogChannel> receiver, Environment& environment, FileSystem& files) {
    const std::optional<std::u16string> temp = environment.variable(u"TEMP");
    if (!temp) {
        receiver->close();
        return;
    }
    const std::optional<std::string> path = log_file_path(*temp);
    if (!path) {
        receiver->close();
        return;
    }
    // A file that cannot be removed or appended to only costs lines of the log.
    files.remove_file(*path);
    std::string record;
    std::size_t written = 0;
    while (std::optional<std::string> line = receiver->receive()) {
        record.assign(LOG_FILE_TAG);
        record.append(*line);
        record.push_back('\n');
        if (written + record.size() > LOG_FILE_LIMIT) {
            files.remove_file(*path);
            // The file is emptied and starts again with a notice; with LOG_FILE_LIMIT at 8 << 20
            // the notice reads 8 MiB, and written counts the notice so the cap still holds.
            const std::string restart = std::string(LOG_FILE_TAG) + "The log reached " +
                                        std::to_string(LOG_FILE_LIMIT >> 20) + " MiB and starts over\n";
            files.append_file(*path, restart);
            written = restart.size();
        }
        files.append_file(*path, record);
        written += record.size();
    }
}

}  // namespace quillon
