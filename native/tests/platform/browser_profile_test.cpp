// The settings window's Chromium profile folder on Linux: made (or told why
// not) before Chromium starts, and a Chromium that an earlier run left
// holding it found by the profile's lock and closed, while nothing else is.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/browser_window.h"
#include "platform/posix/child_process.h"
#include "support/eventually.h"
#include "support/temp_folder.h"

namespace quillon {
namespace {

class BrowserProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = make_temp_folder("quillon-profile");
        ASSERT_FALSE(std::filesystem::path(dir).empty());
    }
    void TearDown() override {
        for (const pid_t pid : started) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::filesystem::remove_all(dir);
    }

    // A program in a process group of its own, as the settings window's
    // Chromium is started.
    pid_t start(const std::vector<std::string>& argv) {
        std::string error;
        const pid_t pid = start_child(argv, "", error);
        EXPECT_GT(pid, 0) << error;
        if (pid <= 0) return pid;
        started.push_back(pid);
        // The spawn returns while the new program's command line may still be empty.
        EXPECT_TRUE(testing::eventually([&] { return has_command_line(pid); }));
        return pid;
    }

    // A stand-in Chromium: a script by that name that stays until ended.
    pid_t start_chromium(const std::string& profile) {
        const std::string script = dir + "/chromium";
        if (!std::filesystem::exists(script)) {
            std::ofstream(script) << "#!/bin/sh\nsleep 100000 &\nwait\n";
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
        return start({script, "--app=http://127.0.0.1:1/", "--user-data-dir=" + profile});
    }

    static bool has_command_line(pid_t pid) {
        std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
        return file.get() != std::ifstream::traits_type::eof();
    }

    static std::string host() {
        char name[HOST_NAME_MAX + 1] = {};
        ::gethostname(name, sizeof name - 1);
        return name;
    }

    // What Chromium's lock in the profile says: the machine and the process.
    void lock_names(const std::string& profile, const std::string& target) {
        std::filesystem::remove(profile + "/SingletonLock");
        std::filesystem::create_symlink(target, profile + "/SingletonLock");
    }

    std::string dir;
    std::vector<pid_t> started;
};

TEST_F(BrowserProfileTest, AFolderThatCannotBeMadeNamesWhereAndWhy) {
    { std::ofstream(dir + "/file") << "x"; }
    struct Case {
        std::string folder;
        std::string problem;
    };
    const Case cases[] = {
        {dir + "/home/.config/quillon/chromium", ""},
        {dir + "/home/.config/quillon/chromium", ""},  // made already
        {dir + "/file/quillon/chromium", dir + "/file/quillon: Not a directory"},
        {dir + "/file", dir + "/file: Not a directory"},
    };
    for (const Case& c : cases) EXPECT_EQ(make_profile_folder(c.folder), c.problem) << c.folder;
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/home/.config/quillon/chromium"));

    // A folder this user may not write in; root may write anywhere.
    if (::geteuid() != 0) {
        std::filesystem::create_directory(dir + "/locked");
        std::filesystem::permissions(dir + "/locked",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_EQ(make_profile_folder(dir + "/locked/chromium"), dir + "/locked/chromium: Permission denied");
    }
}

TEST_F(BrowserProfileTest, OnlyAChromiumOnThisProfileHoldsIt) {
    const std::string profile = dir + "/profile";
    const std::string other_profile = dir + "/other";
    std::filesystem::create_directories(profile);
    const pid_t holder = start_chromium(profile);
    const pid_t on_other = start_chromium(other_profile);
    const pid_t not_chromium = start({"/bin/sh", "-c", "sleep 100000; :", "sh", "--user-data-dir=" + profile});
    ASSERT_GT(holder, 0);
    ASSERT_GT(on_other, 0);
    ASSERT_GT(not_chromium, 0);
    const std::string browser = "/usr/bin/chromium";

    EXPECT_EQ(profile_holder(profile, browser), -1) << "no lock";
    struct Case {
        std::string lock;
        pid_t holder;
    };
    const Case cases[] = {
        {"elsewhere-" + std::to_string(holder), -1},
        {host() + "-" + std::to_string(on_other), -1},
        {host() + "-" + std::to_string(not_chromium), -1},
        {host() + "-" + std::to_string(::getpid()), -1},
        {host() + "-", -1},
        {host() + "-1x", -1},
        {host() + "-" + std::to_string(holder), holder},
    };
    for (const Case& c : cases) {
        lock_names(profile, c.lock);
        EXPECT_EQ(profile_holder(profile, browser), c.holder) << c.lock;
    }
    // A browser given by another name counts by that name.
    lock_names(profile, host() + "-" + std::to_string(not_chromium));
    EXPECT_EQ(profile_holder(profile, "/usr/local/bin/sh"), not_chromium);

    lock_names(profile, host() + "-" + std::to_string(holder));
    EXPECT_TRUE(end_profile_holder(holder, profile, browser));
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    std::erase(started, holder);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(profile_holder(profile, browser), -1) << "the lock names a process that has gone";
    // Nothing else was ended.
    EXPECT_EQ(::waitpid(on_other, nullptr, WNOHANG), 0);
    EXPECT_EQ(::waitpid(not_chromium, nullptr, WNOHANG), 0);
}

}  // namespace
}  // namespace quillon
#endif
