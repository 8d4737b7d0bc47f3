// The stand-in file system behaves as Windows does where the settings store
// depends on it, so that the store's tests mean the same on both.
#include <gtest/gtest.h>

#include "testing/standin/file_system.h"

namespace quillon {
namespace {

// full_path anchors a relative path at the user folder C:\Users\standin, resolves "." and "..",
// turns "/" into "\", puts a drive-less rooted path on C:, and drops doubled and trailing
// separators. For example, "a/./b/../c" loses "b" to the "..", leaving "C:\Users\standin\a\c".
TEST(StandinFileSystem, ResolvesPathsLikeWindows) {
    StandinFileSystem files;
    const std::pair<const char*, const char*> paths[] = {
        {".quillon\\settings.json", "C:\\Users\\standin\\.quillon\\settings.json"},
        {"a/./b/../c", "C:\\Users\\standin\\a\\c"},
        {"\\Windows", "C:\\Windows"},
        {"D:\\x\\\\y\\", "D:\\x\\y"},
    };
    // The given path goes into the failure message, so a failing row names itself.
    for (const auto& [given, full] : paths) EXPECT_EQ(files.full_path(given), full) << given;
}

// Each outcome is computed while the array is built, so all nine calls run in order against the
// same two files before anything is checked.
TEST(StandinFileSystem, AnswersWithWindowsFailures) {
    StandinFileSystem files;
    files.put_file("C:\\f\\locked.json", "old", /*read_only=*/true);
    files.put_file("C:\\f\\other.json", "other");
    struct Case {
        const char* what;
        Outcome outcome;
        std::string_view error;
    };
    const Case cases[] = {
        {"write over read-only", files.write_file("C:\\f\\locked.json", "new"), ACCESS_DENIED_TEXT},
        {"write without folder", files.write_file("C:\\none\\a.json", "x"), PATH_NOT_FOUND_TEXT},
        {"replace read-only", files.replace_file("C:\\f\\other.json", "C:\\f\\locked.json"), ACCESS_DENIED_TEXT},
        {"copy onto existing", files.copy_file("C:\\f\\other.json", "C:\\f\\locked.json", CopyMode::KeepExisting),
         FILE_EXISTS_TEXT},
        {"copy missing", files.copy_file("C:\\f\\none.json", "C:\\f\\new.json", CopyMode::KeepExisting),
         FILE_NOT_FOUND_TEXT},
        {"remove read-only", files.remove_file("C:\\f\\locked.json"), ACCESS_DENIED_TEXT},
        {"folder over file", files.create_folders("C:\\f\\other.json\\sub"), ALREADY_EXISTS_TEXT},
        {"append to read-only", files.append_file("C:\\f\\locked.json", "new"), ACCESS_DENIED_TEXT},
        {"append without folder", files.append_file("C:\\none\\a.log", "x"), PATH_NOT_FOUND_TEXT},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.outcome.ok()) << c.what;
        EXPECT_EQ(c.outcome.error, c.error) << c.what;
    }
    // Both files keep their first content, so none of the failed calls, including the replace of
    // locked.json by other.json, moved or changed anything.
    EXPECT_EQ(files.file_content("C:\\f\\locked.json"), "old");
    EXPECT_EQ(files.file_content("C:\\f\\other.json"), "other");
}

// The copy takes over the read-only attribute, so the attribute has to be cleared before
// replace_file may overwrite copy.json.
TEST(StandinFileSystem, CopiesAttributesAndMovesInOneStep) {
    StandinFileSystem files;
    files.put_file("C:\\f\\locked.json", "old", /*read_only=*/true);
    ASSERT_TRUE(files.copy_file("C:\\f\\locked.json", "C:\\f\\copy.json", CopyMode::KeepExisting).ok());
    EXPECT_TRUE(files.is_read_only("C:\\f\\copy.json"));
    ASSERT_TRUE(files.clear_read_only("C:\\f\\copy.json").ok());
    ASSERT_TRUE(files.write_file("C:\\f\\new.tmp", "new").ok());
    // The first argument is the file that moves and the second is the one replaced: copy.json gets
    // "new" and new.tmp is gone afterwards.
    ASSERT_TRUE(files.replace_file("C:\\f\\new.tmp", "C:\\f\\copy.json").ok());
    EXPECT_EQ(files.file_content("C:\\f\\copy.json"), "new");
    EXPECT_FALSE(files.file_content("C:\\f\\new.tmp").has_value());
}

TEST(StandinFileSystem, AppendsToTheEndCreatingTheFileFirst) {
    StandinFileSystem files;
    files.put_folder("C:\\Temp");
    ASSERT_TRUE(files.append_file("C:\\Temp\\a.log", "one\n").ok());
    // The forward-slash spelling reaches the same file as the backslash one, so the second append
    // extends it.
    ASSERT_TRUE(files.append_file("C:/Temp/a.log", "two\n").ok());
    EXPECT_EQ(files.file_content("C:\\Temp\\a.log"), "one\ntwo\n");

    // A failed append adds nothing and still counts as asked.
    files.fail(FileOperation::AppendFile, "The process cannot access the file.", "a.log");
    EXPECT_EQ(files.append_file("C:\\Temp\\a.log", "lost\n").error, "The process cannot access the file.");
    EXPECT_EQ(files.file_content("C:\\Temp\\a.log"), "one\ntwo\n");
    // Three appends are expected here, the failed one counted with the two that succeeded.
    files.wait_for_appends(3);
}

TEST(StandinFileSystem, FailsOnRequestAndLeavesAHalfWrittenFile) {
    StandinFileSystem files;
    files.put_folder("C:\\f");
    files.fail(FileOperation::WriteFile, "There is not enough space on the disk.", ".tmp");
    EXPECT_TRUE(files.write_file("C:\\f\\a.json", "abcd").ok());
    Outcome failed = files.write_file("C:\\f\\a.tmp", "abcd");
    EXPECT_EQ(failed.error, "There is not enough space on the disk.");
    // The failed four-byte write leaves its first two bytes behind, so code under test sees a torn
    // file rather than no file.
    EXPECT_EQ(files.file_content("C:\\f\\a.tmp"), "ab");
    // heal drops the armed failure, and the same write then succeeds.
    files.heal();
    EXPECT_TRUE(files.write_file("C:\\f\\a.tmp", "abcd").ok());

    // The failure covers only the named folder: RoamingAppData still resolves.
    files.fail_known_folder(KnownFolder::LocalAppData, "Element not found.");
    EXPECT_EQ(files.known_folder(KnownFolder::LocalAppData).error, "Element not found.");
    EXPECT_TRUE(files.known_folder(KnownFolder::RoamingAppData).ok());
    // Without a path argument the failure covers every stat. The answer is Unknown with the
    // message, never Missing, so a path that cannot be looked at is not taken for an absent one.
    files.fail(FileOperation::Stat, "Access is denied.");
    PathStatus status = files.stat("C:\\f\\a.json");
    EXPECT_EQ(status.kind, PathKind::Unknown);
    EXPECT_EQ(status.error, "Access is denied.");
}

}  // namespace
}  // namespace quillon
