// The store over the machine's own file system (Wine in CI): the replacing
// move, the one-time copy and the kept backup as Windows performs them. The
// application-data folders are pointed at a folder of the test's own.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "testing/standin/file_system_relay.h"
#include "platform/win32/text.h"
#include "settings/settings_store.h"

namespace quillon {
namespace {

// The machine's file system with both application-data folders moved.
class MovedAppData final : public FileSystemRelay {
public:
    MovedAppData(FileSystem& machine, std::string folder) : FileSystemRelay(machine), folder_(std::move(folder)) {}

    // Every known-folder kind answers the same test folder, so the store's own path and the
    // earlier product's path both fall under `app_data`.
    Result<std::string> known_folder(KnownFolder) override { return Result<std::string>::success(folder_); }

private:
    std::string folder_;
};

class Win32SettingsStoreTest : public ::testing::Test {
protected:
    // The real LocalAppData is looked up before the relay exists. Adding the process id to the
    // folder name keeps runs that happen at the same time apart; `ours` and `earlier` are the
    // paths the store should reach under that folder.
    void SetUp() override {
        Result<std::string> local = system_file_system().known_folder(KnownFolder::LocalAppData);
        ASSERT_TRUE(local.ok()) << local.error;
        app_data = *local.value + "\\quillon-store-test-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(system_file_system().create_folders(app_data).ok());
        ours = app_data + "\\quillon\\Quillon\\config\\settings.json";
        earlier = app_data + "\\tarrow\\Tarrow\\config\\settings.json";
        moved = std::make_unique<MovedAppData>(system_file_system(), app_data);
    }

    // Attributes are reset to normal first because DeleteFileW refuses a read-only file, and one
    // test leaves `earlier` read-only. Folders go deepest first and end with `app_data` itself
    // (the empty suffix), since RemoveDirectoryW removes only empty folders; failures are ignored.
    void TearDown() override {
        for (const std::string& file : {ours, ours + ".bak", ours + ".tmp", earlier}) {
            SetFileAttributesW(to_wide(file).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(to_wide(file).c_str());
        }
        for (const char* folder : {"\\quillon\\Quillon\\config", "\\quillon\\Quillon", "\\quillon",
                                   "\\tarrow\\Tarrow\\config", "\\tarrow\\Tarrow", "\\tarrow", ""}) {
            RemoveDirectoryW(to_wide(app_data + folder).c_str());
        }
    }

    std::string app_data;
    std::string ours;
    std::string earlier;
    std::unique_ptr<MovedAppData> moved;
};

// The second write meets an existing file, so it checks the replacing move: the file holds exactly
// the pretty serialization and no `.tmp` is left behind.
TEST_F(Win32SettingsStoreTest, ReplacesTheFileWholeAndReadsItBack) {
    FileSystem& store = *moved;
    QuillonSettings first = default_settings();
    // Text outside ASCII, including a character beyond the basic plane, must survive the write and
    // the read back.
    first.abbreviations.push_back(AbbreviationEntry::make("hn", "H\u00E0 N\u1ED9i \U0001F600"));
    SettingsWrite written = write_settings(first, store);
    ASSERT_TRUE(written.file.ok()) << written.file.error;
    EXPECT_EQ(*written.file.value, ours);

    QuillonSettings second = first;
    second.inputMethod = InputMethod::Vni;
    ASSERT_TRUE(write_settings(second, store).file.ok());
    EXPECT_EQ(load_settings(store), second);
    EXPECT_EQ(store.read_file(ours).value, second.serialize(JsonStyle::Pretty));
    EXPECT_EQ(store.stat(ours + ".tmp").kind, PathKind::Missing);
}

TEST_F(Win32SettingsStoreTest, CopiesTheEarlierProductsFileWritable) {
    FileSystem& store = *moved;
    ASSERT_TRUE(store.create_folders(app_data + "\\tarrow\\Tarrow\\config").ok());
    ASSERT_TRUE(store.write_file(earlier, R"({"enabled": false})").ok());
    // A read-only source checks that the one-time copy does not carry the read-only attribute
    // over.
    ASSERT_TRUE(SetFileAttributesW(to_wide(earlier).c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_FALSE(load_settings(store).enabled);
    PathStatus copied = store.stat(ours);
    EXPECT_EQ(copied.kind, PathKind::File);
    EXPECT_FALSE(copied.read_only);
    // The earlier product's file is left as it was.
    EXPECT_TRUE(store.stat(earlier).read_only);
    ASSERT_TRUE(write_settings(default_settings(), store).file.ok());
    EXPECT_EQ(load_settings(store), default_settings());
}

TEST_F(Win32SettingsStoreTest, KeepsAnUnreadableFileBesideTheNewOne) {
    FileSystem& store = *moved;
    ASSERT_TRUE(store.create_folders(app_data + "\\quillon\\Quillon\\config").ok());
    // Truncated JSON ending in a comma, so loading it fails to parse.
    const std::string damaged = "{\"abbreviations\": [[\"hn\", \"H\u00E0 N\u1ED9i\"]],";
    ASSERT_TRUE(store.write_file(ours, damaged).ok());
    // An unreadable file loads as the defaults rather than as an error.
    EXPECT_EQ(load_settings(store), default_settings());

    SettingsWrite written = write_settings(default_settings(), store);
    ASSERT_TRUE(written.file.ok()) << written.file.error;
    // A write over a damaged file reports the backup it kept.
    EXPECT_FALSE(written.backup_note.empty());
    // The `.bak` keeps the damaged bytes unchanged.
    EXPECT_EQ(store.read_file(ours + ".bak").value, damaged);
    EXPECT_EQ(load_settings(store), default_settings());
}

}  // namespace
}  // namespace quillon

#endif
