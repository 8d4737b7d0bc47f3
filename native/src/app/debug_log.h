// The one debug log of the program. Any thread appends a line with debug_log:
// it goes into LOG_BUFFER, the recent lines that the command get_debug_logs
// drains, and, once the writer thread runs, to the file "quillon_debug.log"
// in the folder named by TEMP, each line as "[CORE] ", the text and a line feed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillon {

class Environment;
class FileSystem;

// LOG_BUFFER never holds more than this many lines; when it is full the
// oldest LOG_BUFFER_DROP lines go before the new one is added.
inline constexpr std::size_t LOG_BUFFER_LIMIT = 1000;
inline constexpr std::size_t LOG_BUFFER_DROP = 500;

// A longer line is cut to this many bytes (at a character's start) and says
// so, which bounds the buffer at about LOG_BUFFER_LIMIT such lines.
inline constexpr std::size_t LOG_LINE_LIMIT = 4096;
// The file starts over, saying so, when the next line would take it past this.
inline constexpr std::size_t LOG_FILE_LIMIT = 8 << 20;

inline constexpr std::string_view LOG_FILE_NAME = "quillon_debug.log";
inline constexpr std::string_view LOG_FILE_TAG = "[CORE] ";

// A multi-producer channel of lines to the writer thread. Closing it lets the
// writer finish the lines already sent and end.
class LogChannel {
public:
    // False once the channel is closed.
    bool send(std::string line);
    // The next line; none once the channel is closed and empty.
    std::optional<std::string> receive();
    void close();
    // Waits until every line sent so far has been received and dealt with
    // (the receiver asks for the next one), or the channel closed, or the
    // bound passed. False when the bound passed.
    bool wait_until_drained(std::chrono::milliseconds bound);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable drained_;
    std::deque<std::string> lines_;
    bool line_in_hand_ = false;  // received and not yet dealt with
    bool closed_ = false;
};

// LOG_BUFFER, LOG_SENDER and LOG_INIT of one program context.
struct DebugLog {
    std::mutex buffer_mutex;
    std::vector<std::string> buffer;  // LOG_BUFFER, oldest first

    std::once_flag init;  // LOG_INIT
    // LOG_SENDER: set once by init_file_logger and kept as long as the log.
    std::atomic<LogChannel*> sender{nullptr};
    std::shared_ptr<LogChannel> channel;
    std::thread writer;

    DebugLog() = default;
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;
    // The program's own context is never destroyed, so its writer runs until
    // the process ends; a test's context closes the channel and waits for the
    // writer to finish the lines already sent.
    ~DebugLog();
};

void debug_log(std::string_view line);

// The line as the log keeps it: at most LOG_LINE_LIMIT bytes of it, then
// " [cut: N bytes]" naming its whole length when it was longer.
std::string bounded_log_line(std::string_view line);

// Waits, at most `bound`, until the writer has written every line logged so
// far: for the last lines of a process about to end.
void flush_debug_log(std::chrono::milliseconds bound);

// Every line held, oldest first; the buffer is empty afterwards.
std::vector<std::string> take_debug_logs();

// Starts the writer thread once (LOG_INIT); later calls do nothing.
void start_file_logger_once();

// Creates the channel, stores its sending end and starts the writer.
void init_file_logger();

// The writer thread's body: removes the old file, then appends each line
// received until the channel closes. Ends at once when TEMP is unset or not
// valid Unicode.
void log_writer_main(std::shared_ptr<LogChannel> receiver, Environment& environment, FileSystem& files);

// The log file's path for a TEMP value, or none when the value is not valid
// Unicode.
std::optional<std::string> log_file_path(std::u16string_view temp_folder);

}  // namespace quillon
