// The Win32 file-system port against the machine's own disk (Wine in CI), in a
// folder of its own under the local application-data folder.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/win32/text.h"

namespace quillon {
namespace {

// ASSERT_TRUE in a void helper only leaves the helper, and the calling test goes on. Setting
// FILE_ATTRIBUTE_READONLY alone replaces every other attribute of the file.
void set_read_only(const std::string& path) {
    ASSERT_TRUE(SetFileAttributesW(to_wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
}

// Each test works in a folder named after the process id, so parallel runs do not share files.
// SetUp only builds the path, and each test creates the folders itself.
class Win32FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Result<std::string> local = files.known_folder(KnownFolder::LocalAppData);
        ASSERT_TRUE(local.ok()) << local.error;
        // Non-ASCII and non-BMP characters check the path conversion both ways.
        base = *local.value + "\\quillon-port-test-" + std::to_string(GetCurrentProcessId());
        // The emoji lies outside the BMP and needs a surrogate pair in UTF-16, so both halves of
        // the conversion are exercised. The test folder sits two levels below base.
        folder = base + "\\Ti\u1EBFng Vi\u1EC7t \U0001F600\\config";
    }

    // Attributes are reset first because a read-only file cannot be deleted. Folders go deepest
    // first, since RemoveDirectoryW fails on a folder that is not empty. Errors are ignored
    // because a test may have created none of these.
    void TearDown() override {
        for (const char* name : {"\\a.json", "\\b.json", "\\c.json"}) {
            SetFileAttributesW(to_wide(folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(to_wide(folder + name).c_str());
        }
        RemoveDirectoryW(to_wide(folder).c_str());
        // Cutting at the last backslash drops "\config" and leaves the non-ASCII middle folder.
        RemoveDirectoryW(to_wide(folder.substr(0, folder.rfind('\\'))).c_str());
        RemoveDirectoryW(to_wide(base).c_str());
    }

    FileSystem& files = system_file_system();
    std::string base;
    std::string folder;
};

TEST_F(Win32FileSystemTest, ResolvesBothKnownFolders) {
    for (KnownFolder known : {KnownFolder::RoamingAppData, KnownFolder::LocalAppData}) {
        Result<std::string> answer = files.known_folder(known);
        ASSERT_TRUE(answer.ok()) << answer.error;
        EXPECT_EQ(files.stat(*answer.value).kind, PathKind::Folder) << *answer.value;
    }
    Result<std::string> current = files.current_directory();
    ASSERT_TRUE(current.ok()) << current.error;
    EXPECT_EQ(files.stat(*current.value).kind, PathKind::Folder);
}

TEST_F(Win32FileSystemTest, CreatesWritesReadsAndReplaces) {
    const std::string a = folder + "\\a.json";
    const std::string b = folder + "\\b.json";
    EXPECT_EQ(files.stat(a).kind, PathKind::Missing);
    ASSERT_TRUE(files.create_folders(folder).ok());
    // Creating a folder that already exists must succeed as well.
    ASSERT_TRUE(files.create_folders(folder).ok());
    EXPECT_EQ(files.stat(folder).kind, PathKind::Folder);

    // The CRLF and multi-byte UTF-8 check that reading returns the exact bytes written, with no
    // newline translation.
    const std::string bytes = "{\n  \"x\": \"Vi\u1EC7t \U0001F600\"\r\n}";
    ASSERT_TRUE(files.write_file(a, bytes).ok());
    EXPECT_EQ(files.stat(a).kind, PathKind::File);
    Result<std::string> read = files.read_file(a);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(*read.value, bytes);

    ASSERT_TRUE(files.write_file(b, "old").ok());
    // After the replace, a is gone and b holds a's bytes.
    ASSERT_TRUE(files.replace_file(a, b).ok());
    EXPECT_EQ(files.stat(a).kind, PathKind::Missing);
    EXPECT_EQ(files.read_file(b).value, bytes);

    ASSERT_TRUE(files.remove_file(b).ok());
    Result<std::string> gone = files.read_file(b);
    EXPECT_FALSE(gone.ok());
    EXPECT_FALSE(gone.error.empty());
}

TEST_F(Win32FileSystemTest, AppendsCreatingTheFileAndSharingIt) {
    const std::string a = folder + "\\a.json";
    ASSERT_TRUE(files.create_folders(folder).ok());
    // Removing a file that does not exist yet fails; the first append then creates it.
    EXPECT_FALSE(files.remove_file(a).ok());
    ASSERT_TRUE(files.append_file(a, "one\n").ok());
    // Another reader and writer may hold the file open meanwhile.
    const HANDLE reader = CreateFileW(to_wide(a).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(files.append_file(a, "Vi\u1EC7t\n").ok());
    CloseHandle(reader);
    EXPECT_EQ(files.read_file(a).value, "one\nVi\u1EC7t\n");
    EXPECT_TRUE(files.remove_file(a).ok());
}

TEST_F(Win32FileSystemTest, CopiesWithoutReplacingUnlessAskedAndClearsReadOnly) {
    const std::string a = folder + "\\a.json";
    const std::string b = folder + "\\b.json";
    const std::string c = folder + "\\c.json";
    ASSERT_TRUE(files.create_folders(folder).ok());
    ASSERT_TRUE(files.write_file(a, "original").ok());
    ASSERT_TRUE(files.write_file(b, "kept").ok());

    // KeepExisting refuses an existing target and leaves its content alone; ReplaceExisting then
    // overwrites it.
    Outcome refused = files.copy_file(a, b, CopyMode::KeepExisting);
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(files.read_file(b).value, "kept");
    ASSERT_TRUE(files.copy_file(a, b, CopyMode::ReplaceExisting).ok());
    EXPECT_EQ(files.read_file(b).value, "original");

    // A copy takes over the read-only attribute. (Whether it then blocks writes
    // depends on the account: Wine run as root writes anyway.)
    set_read_only(a);
    ASSERT_TRUE(files.copy_file(a, c, CopyMode::KeepExisting).ok());
    EXPECT_TRUE(files.stat(c).read_only);
    ASSERT_TRUE(files.clear_read_only(c).ok());
    EXPECT_FALSE(files.stat(c).read_only);
    // Root under Wine writes anyway, so this checks only that a write succeeds after the attribute
    // is cleared.
    EXPECT_TRUE(files.write_file(c, "new").ok());
}

// Only a path that is certainly absent may be taken for a missing file: the
// store copies the earlier product's file over nothing else.
TEST_F(Win32FileSystemTest, TellsAMissingPathFromOneItCannotLookAt) {
    ASSERT_TRUE(files.create_folders(folder).ok());
    EXPECT_EQ(files.stat(folder + "\\none.json").kind, PathKind::Missing);
    // A missing parent folder also gives Missing. The reserved characters "<" and ">" make the
    // path unreadable, which gives Unknown with an error instead.
    EXPECT_EQ(files.stat(folder + "\\none\\settings.json").kind, PathKind::Missing);
    PathStatus bad_name = files.stat(folder + "\\a<b>.json");
    EXPECT_EQ(bad_name.kind, PathKind::Unknown);
    EXPECT_FALSE(bad_name.error.empty());
}

TEST_F(Win32FileSystemTest, ReportsAFileInThePlaceOfAFolder) {
    ASSERT_TRUE(files.create_folders(folder).ok());
    const std::string a = folder + "\\a.json";
    ASSERT_TRUE(files.write_file(a, "x").ok());
    // create_folders cannot pass through a file, and read_file refuses a folder.
    Outcome blocked = files.create_folders(a + "\\deeper");
    EXPECT_FALSE(blocked.ok());
    EXPECT_FALSE(blocked.error.empty());
    Result<std::string> folder_read = files.read_file(folder);
    EXPECT_FALSE(folder_read.ok());
}

// A file past the cap is refused before anything is read, and a plain file
// is no link: it leads to itself.
TEST_F(Win32FileSystemTest, ReadsNoFileLargerThanTheCap) {
    ASSERT_TRUE(files.create_folders(folder).ok());
    const std::string c = folder + "\\c.json";
    ASSERT_TRUE(files.write_file(c, "{}").ok());
    EXPECT_EQ(files.resolve_links(c).value, c);
    // The file is lengthened without writing any data. At exactly the cap the whole size is read;
    // one byte more gives too_large_file_text. The handle shares nothing and is closed before each
    // read, so the read is not blocked.
    for (const std::size_t size : {MAX_READ_FILE_BYTES, MAX_READ_FILE_BYTES + 1}) {
        HANDLE file =
            CreateFileW(to_wide(c).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(size);
        EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
        const Result<std::string> read = files.read_file(c);
        if (size > MAX_READ_FILE_BYTES) {
            EXPECT_EQ(read.error, too_large_file_text());
        } else {
            EXPECT_EQ(read.value->size(), size);
        }
    }
}

}  // namespace
}  // namespace quillon

#endif
