// The Linux program's own ports: the machine's file system with the Windows
// rules the store relies on, the Chromium command line of the settings
// window, what a failing Chromium's output is reduced to, and the zenity
// dialogs' command lines, what the programs it starts inherit, and the end
// of a dialog left open when the program quits.
#ifndef _WIN32
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "platform/posix/browser_window.h"
#include "platform/posix/child_process.h"
#include "platform/posix/file_dialog.h"
#include "platform/posix/file_system.h"
#include "support/eventually.h"
#include "support/temp_folder.h"

namespace quillon {
namespace {

using ::testing::Contains;
using ::testing::Not;

class PosixFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = make_temp_folder("quillon-posix");
        ASSERT_FALSE(std::filesystem::path(dir).empty());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string at(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
    PosixFileSystem files;
};

TEST_F(PosixFiles, WhatAPathIs) {
    ASSERT_TRUE(files.create_folders(at("a/b/c")).ok());
    ASSERT_TRUE(files.write_file(at("a/f.json"), "{}").ok());
    EXPECT_EQ(files.stat(at("a/b/c")).kind, PathKind::Folder);
    EXPECT_EQ(files.stat(at("a/f.json")).kind, PathKind::File);
    EXPECT_EQ(files.stat(at("a/missing")).kind, PathKind::Missing);
    EXPECT_EQ(files.stat(at("a/missing/deeper")).kind, PathKind::Missing);
    EXPECT_EQ(files.stat(at("a/f.json/under-a-file")).kind, PathKind::Missing);
    EXPECT_FALSE(files.create_folders(at("a/f.json")).ok());
}

TEST_F(PosixFiles, ContentWrittenReplacedAppendedAndRemoved) {
    ASSERT_TRUE(replace_file_content(files, at("s.json"), "one").ok());
    ASSERT_TRUE(replace_file_content(files, at("s.json"), "two").ok());
    EXPECT_EQ(files.read_file(at("s.json")).value, "two");
    EXPECT_EQ(files.stat(at("s.json.tmp")).kind, PathKind::Missing);
    ASSERT_TRUE(files.append_file(at("log"), "a").ok());
    ASSERT_TRUE(files.append_file(at("log"), "b").ok());
    EXPECT_EQ(files.read_file(at("log")).value, "ab");
    ASSERT_TRUE(files.remove_file(at("log")).ok());
    const Result<std::string> gone = files.read_file(at("log"));
    EXPECT_FALSE(gone.ok());
    EXPECT_EQ(gone.error, "No such file or directory");
    EXPECT_EQ(files.write_file(at("no/such/folder"), "x").error, "No such file or directory");
}

// Root may write any file; a read-only one is refused all the same, as
// Windows refuses it, until the attribute is cleared.
TEST_F(PosixFiles, AReadOnlyFileStaysUntilMadeWritable) {
    ASSERT_TRUE(files.write_file(at("r"), "kept").ok());
    std::filesystem::permissions(at("r"), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    EXPECT_TRUE(files.stat(at("r")).read_only);
    EXPECT_FALSE(files.write_file(at("r"), "lost").ok());
    EXPECT_EQ(files.read_file(at("r")).value, "kept");
    ASSERT_TRUE(files.copy_file(at("r"), at("copy"), CopyMode::KeepExisting).ok());
    EXPECT_TRUE(files.stat(at("copy")).read_only) << "a copy keeps the attributes";
    EXPECT_FALSE(files.copy_file(at("r"), at("copy"), CopyMode::KeepExisting).ok());
    ASSERT_TRUE(files.clear_read_only(at("r")).ok());
    EXPECT_TRUE(files.write_file(at("r"), "new").ok());
}

// Whatever a user picks (settings, an import, a file to convert) is read only
// when it is a regular file of a sane size; a pipe or a device is refused at
// once, never waited on, and an endless file never fills the memory.
TEST_F(PosixFiles, ReadsOnlyARegularFileOfASaneSize) {
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink(at("fifo"), at("to-fifo"));
    std::filesystem::create_symlink("/dev/zero", at("to-zero"));
    ASSERT_TRUE(files.write_file(at("big"), "{}").ok());
    std::filesystem::resize_file(at("big"), MAX_READ_FILE_BYTES + 1);
    ASSERT_TRUE(files.write_file(at("cap"), "{}").ok());
    std::filesystem::resize_file(at("cap"), MAX_READ_FILE_BYTES);
    ASSERT_TRUE(files.create_folders(at("folder")).ok());
    const std::pair<const char*, const char*> refused[] = {
        {"fifo", "it is a FIFO, not a regular file"},
        {"to-fifo", "it is a FIFO, not a regular file"},
        {"to-zero", "it is a character device, not a regular file"},
        {"big", "the file is larger than 16 MiB"},
        {"folder", "Is a directory"},
    };
    for (const auto& [name, why] : refused) {
        const Result<std::string> read = files.read_file(at(name));
        EXPECT_FALSE(read.ok()) << name;
        EXPECT_EQ(read.error, why) << name;
    }
    EXPECT_EQ(files.read_file(at("cap")).value->size(), MAX_READ_FILE_BYTES);
    // Nor does a write wait for a reader of a FIFO in its way.
    EXPECT_FALSE(files.write_file(at("fifo"), "x").ok());
}

// Links are followed to the file at the end, relative ones from their own
// folder; one that leads nowhere names where it leads; a loop is an error.
TEST_F(PosixFiles, LinksLeadToTheirFile) {
    ASSERT_TRUE(files.create_folders(at("real")).ok());
    ASSERT_TRUE(files.write_file(at("real/s.json"), "{}").ok());
    std::filesystem::create_symlink("real/s.json", at("relative"));
    std::filesystem::create_symlink(at("relative"), at("chain"));
    std::filesystem::create_symlink("missing.json", at("nowhere"));
    std::filesystem::create_symlink("loop-b", at("loop-a"));
    std::filesystem::create_symlink("loop-a", at("loop-b"));
    const std::pair<std::string, std::string> rows[] = {
        {at("real/s.json"), at("real/s.json")}, {at("relative"), at("real/s.json")}, {at("chain"), at("real/s.json")},
        {at("nowhere"), at("missing.json")},    {at("absent"), at("absent")},
    };
    for (const auto& [path, end] : rows) EXPECT_EQ(files.resolve_links(path).value, end) << path;
    EXPECT_EQ(files.resolve_links(at("loop-a")).error, "Too many levels of symbolic links");

    // Replacing a link's content replaces its file's and keeps the link.
    ASSERT_TRUE(replace_file_content(files, at("chain"), "new").ok());
    EXPECT_TRUE(std::filesystem::is_symlink(at("chain")));
    EXPECT_EQ(files.read_file(at("real/s.json")).value, "new");
    EXPECT_EQ(files.stat(at("real/s.json.tmp")).kind, PathKind::Missing);
}

TEST_F(PosixFiles, KnownFoldersFollowXdg) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    EXPECT_EQ(files.known_folder(KnownFolder::RoamingAppData).value, dir);
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(files.known_folder(KnownFolder::RoamingAppData).value, std::string(std::getenv("HOME")) + "/.config");
    if (saved) {
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

// A descriptor opened without close-on-exec, as a library may (the page
// host's listening socket is one), stays out of every program started.
TEST_F(PosixFiles, StartedProgramsGetTheStandardStreamsOnly) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string probe =
        "if [ -e /proc/self/fd/" + std::to_string(ends[0]) + " ]; then echo inherited; else echo closed; fi";

    const ChildRun run = run_child({"sh", "-c", probe}, "", true);
    EXPECT_TRUE(run.started) << run.start_error;
    EXPECT_EQ(run.output, "closed\n");

    std::string start_error;
    const pid_t started = start_child({"sh", "-c", probe + " >&2"}, at("errors"), start_error);
    ASSERT_GT(started, 0) << start_error;
    int status = 0;
    ASSERT_EQ(waitpid(started, &status, 0), started);
    EXPECT_EQ(files.read_file(at("errors")).value, "closed\n");
    close(ends[0]);
    close(ends[1]);
}

TEST(ChromiumArguments, TheSandboxIsOffOnlyForRoot) {
    BrowserLaunch launch{"/usr/bin/chromium", "/p/chromium", false, 780, 520};
    const std::vector<std::string> user = chromium_arguments(launch, "http://127.0.0.1:5/__launch?secret=ab");
    EXPECT_EQ(user, (std::vector<std::string>{"/usr/bin/chromium", "--app=http://127.0.0.1:5/__launch?secret=ab",
                                              "--user-data-dir=/p/chromium", "--window-size=780,520", "--no-first-run",
                                              "--no-default-browser-check", "--lang=vi",
                                              "--disable-features=Translate,TranslateUI"}));
    launch.as_root = true;
    const std::vector<std::string> root = chromium_arguments(launch, "u");
    EXPECT_THAT(root, Contains("--no-sandbox"));
    EXPECT_THAT(root, Contains("--test-type"));
    EXPECT_THAT(user, Not(Contains("--no-sandbox")));
}

TEST(ChromiumFailure, TheLineWorthShowing) {
    const std::pair<const char*, const char*> rows[] = {
        {"/usr/bin/chromium: 9: [: 1: unexpected operator\n"
         "[1:1:ERROR:dbus/bus.cc:405] Failed to connect to the bus\n"
         "[1:1:ERROR:zygote_host_impl_linux.cc:103] Running as root without --no-sandbox is not supported.\n",
         "[1:1:ERROR:zygote_host_impl_linux.cc:103] Running as root without --no-sandbox is not supported."},
        {"[2:2:FATAL:gpu.cc(1)] no GPU\n[2:2:ERROR:dbus/bus.cc:405] Failed to connect to the bus\n",
         "[2:2:FATAL:gpu.cc(1)] no GPU"},
        {"Missing X server or $DISPLAY\r\n\n", "Missing X server or $DISPLAY"},
        {"", ""},
    };
    for (const auto& [output, reason] : rows) EXPECT_EQ(browser_failure_reason(output), reason) << output;
}

TEST(ZenityDialogs, OpenAndSaveWithTheirFilters) {
    EXPECT_EQ(zenity_arguments(FileDialogKind::open, FileDialogFilter::json),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=Quillon: chọn file",
                                        "--file-filter=JSON Files (*.json) | *.json", "--file-filter=All Files | *"}));
    EXPECT_EQ(zenity_arguments(FileDialogKind::save, FileDialogFilter::text),
              (std::vector<std::string>{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                        "--title=Quillon: lưu file", "--file-filter=Text Files (*.txt) | *.txt",
                                        "--file-filter=All Files | *"}));
}

// The same file types on Linux as on Windows: the converter's file to open
// may be .txt or .rtf on both, as the page says.
TEST(ZenityDialogs, OfferTheFileTypesOfTheWindowsDialogs) {
    using namespace std::string_view_literals;
    struct Case {
        FileDialogKind kind;
        FileDialogFilter filter;
        std::u16string_view windows;
        std::string_view zenity;
    };
    const Case cases[] = {
        {FileDialogKind::open, FileDialogFilter::text,
         u"Text Files (*.txt, *.rtf)\0*.txt;*.rtf\0All Files (*.*)\0*.*\0\0"sv,
         "--file-filter=Text Files (*.txt, *.rtf) | *.txt *.rtf"},
        {FileDialogKind::save, FileDialogFilter::text, u"Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0\0"sv,
         "--file-filter=Text Files (*.txt) | *.txt"},
        {FileDialogKind::open, FileDialogFilter::json, u"JSON Files (*.json)\0*.json\0All Files (*.*)\0*.*\0\0"sv,
         "--file-filter=JSON Files (*.json) | *.json"},
        {FileDialogKind::save, FileDialogFilter::json, u"JSON Files (*.json)\0*.json\0All Files (*.*)\0*.*\0\0"sv,
         "--file-filter=JSON Files (*.json) | *.json"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file_dialog_filter_text(c.kind, c.filter), c.windows) << c.zenity;
        const std::vector<std::string> args = zenity_arguments(c.kind, c.filter);
        ASSERT_GE(args.size(), 2U);
        EXPECT_EQ(args[args.size() - 2], c.zenity);
        EXPECT_EQ(args.back(), "--file-filter=All Files | *");
    }
}

// Whether the process runs (an ended one that nobody has reaped yet does not).
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && line.substr(name_end + 2, 1) != "Z";
}

// The process ids that the stand-in zenity noted, one line per start.
std::vector<pid_t> noted_pids(const std::string& file) {
    std::ifstream noted(file);
    std::vector<pid_t> pids;
    for (pid_t pid = 0; noted >> pid;) pids.push_back(pid);
    return pids;
}

// The program's end closes a dialog that a person left open: its zenity ends,
// helpers and all, the waiting call answers as cancelled, and later dialogs
// answer so at once, without showing.
TEST_F(PosixFiles, EndingTheDialogsClosesTheOpenOneAndAnswersCancelled) {
    std::filesystem::create_directory(at("bin"));
    // A zenity that never answers, leaving a helper that holds its output.
    ASSERT_TRUE(files
                    .write_file(at("bin/zenity"), "#!/bin/sh\nsleep 100000 &\nprintf '%s %s\\n' \"$$\" \"$!\" >> \"" +
                                                      at("pids") + "\"\nwait\n")
                    .ok());
    std::filesystem::permissions(at("bin/zenity"), std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    const char* display = std::getenv("DISPLAY");
    const std::string kept_display = display != nullptr ? display : "";
    setenv("PATH", (at("bin") + ":" + path).c_str(), 1);
    setenv("DISPLAY", ":99", 1);

    ZenityFileDialogs dialogs([](std::string_view) {});
    std::future<FileDialogAnswer> answer = std::async(
        std::launch::async, [&] { return dialogs.choose_file(FileDialogKind::open, FileDialogFilter::json); });
    EXPECT_TRUE(testing::eventually([&] { return noted_pids(at("pids")).size() == 2; }));
    dialogs.end_dialogs();
    const bool answered = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const std::vector<pid_t> pids = noted_pids(at("pids"));
    // Whatever happened, nothing is left waiting on the stand-in.
    if (!answered) {
        for (const pid_t pid : pids) kill(pid, SIGKILL);
    }
    setenv("PATH", path.c_str(), 1);
    if (display != nullptr) {
        setenv("DISPLAY", kept_display.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    ASSERT_TRUE(answered) << "the dialog went on after the end";
    EXPECT_EQ(answer.get().kind, FileDialogAnswer::Kind::cancelled);
    for (const pid_t pid : pids) EXPECT_TRUE(testing::eventually([&] { return !running(pid); })) << pid;

    EXPECT_EQ(dialogs.choose_file(FileDialogKind::save, FileDialogFilter::text).kind,
              FileDialogAnswer::Kind::cancelled);
    EXPECT_EQ(noted_pids(at("pids")).size(), 2U) << "a dialog shown after the end";
}

}  // namespace
}  // namespace quillon
#endif
