// The single-instance marks as the start-up uses them: the program's own
// (a named mutex under Wine, a lock file elsewhere) and the stand-in machine.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "testing/standin/single_instance.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/single_instance.h"
#else
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/posix/instance_lock_file.h"
#endif

namespace quillon {
namespace {

// Two processes' views of one machine.
struct Pair {
    std::unique_ptr<SingleInstancePort> first;
    std::unique_ptr<SingleInstancePort> second;
};

class SingleInstanceTest : public ::testing::TestWithParam<const char*> {
protected:
    StandinInstanceMachine machine;
#ifndef _WIN32
    // The process id in the folder name keeps the lock files of test programs running at once
    // apart.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quillon-instance-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
#endif

    std::unique_ptr<SingleInstancePort> make() {
        if (std::string(GetParam()) == "standin") return std::make_unique<StandinSingleInstance>(machine);
#ifdef _WIN32
        // The same process-id suffix gives both ports of one test the same mutex names while
        // keeping them apart from other test processes.
        const std::string suffix = std::to_string(GetCurrentProcessId());
        return make_win32_single_instance("Local\\QuillonTest_Instance_" + suffix,
                                          "Local\\QuillonTest_Restart_" + suffix);
#else
        return std::make_unique<InstanceLockFile>((folder / "quillon.lock").string());
#endif
    }
};

TEST_P(SingleInstanceTest, OnlyTheFirstClaimHolds) {
    auto first = make();
    auto second = make();
    // Claiming again while holding stays first rather than seeing its own claim as another
    // instance.
    EXPECT_EQ(first->claim(), InstanceClaim::first);
    EXPECT_EQ(first->claim(), InstanceClaim::first);
    EXPECT_EQ(second->claim(), InstanceClaim::another_runs);
    // Destroying the holder releases its claim, which is what lets the waiting side take over.
    first.reset();
    EXPECT_EQ(second->claim(), InstanceClaim::first);
}

TEST_P(SingleInstanceTest, RestartMarkLastsUntilClearedOrTheHolderEnds) {
    auto holder = make();
    auto copy = make();
    ASSERT_EQ(holder->claim(), InstanceClaim::first);
    EXPECT_FALSE(copy->restart_marked());
    ASSERT_TRUE(holder->mark_restarting());
    EXPECT_TRUE(copy->restart_marked());
    holder->clear_restart_mark();
    EXPECT_FALSE(copy->restart_marked());
    ASSERT_TRUE(holder->mark_restarting());
    // The holder ending with the mark still set clears it as well, not only clear_restart_mark.
    holder.reset();
    EXPECT_FALSE(copy->restart_marked());
}

TEST_P(SingleInstanceTest, WaitingClaimSucceedsOnceTheHolderEnds) {
    auto holder = make();
    auto copy = make();
    ASSERT_EQ(holder->claim(), InstanceClaim::first);
    // With the holder alive a one-millisecond wait runs out and reports another instance.
    EXPECT_EQ(copy->claim_within(std::chrono::milliseconds(1)), InstanceClaim::another_runs);
    // Waits on another thread so that the main thread can end the holder while this claim is still
    // waiting.
    auto waited = std::async(std::launch::async, [&] { return copy->claim_within(std::chrono::seconds(30)); });
    holder.reset();
    EXPECT_EQ(waited.get(), InstanceClaim::first);
}

INSTANTIATE_TEST_SUITE_P(Marks, SingleInstanceTest, ::testing::Values("standin", "system"));

#ifndef _WIN32
// A lock file that cannot be opened is a failure, not another instance, and
// says which file and why (root as well as any user meets these).
TEST(InstanceLockFileTest, ALockThatCannotBeOpenedSaysWhy) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quillon-lock-fails-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "a-folder");
    { std::ofstream(folder / "a-file") << "x"; }
    struct Case {
        std::string path;
        std::string failure;
    };
    const Case cases[] = {
        {(folder / "missing" / "quillon.lock").string(), "No such file or directory"},
        {(folder / "a-file" / "quillon.lock").string(), "Not a directory"},
        {(folder / "a-folder").string(), "Is a directory"},
    };
    for (const Case& c : cases) {
        InstanceLockFile lock(c.path);
        // A path that cannot be opened gives failed, never another_runs, since no other instance
        // holds it.
        EXPECT_EQ(lock.claim(), InstanceClaim::failed) << c.path;
        EXPECT_EQ(lock.failure(), "cannot open " + c.path + ": " + c.failure);
    }
    std::filesystem::remove_all(folder);
}
#endif

}  // namespace
}  // namespace quillon
