#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/standin/file_system.h"
#include "settings/settings_store.h"

namespace quillon {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

const std::string ROAMING = "C:\\Users\\standin\\AppData\\Roaming";
const std::string CONFIG = ROAMING + "\\quillon\\Quillon\\config";
const std::string OURS = CONFIG + "\\settings.json";
const std::string EARLIER = ROAMING + "\\tarrow\\Tarrow\\config\\settings.json";
const std::string FALLBACK = "C:\\Users\\standin\\.quillon\\settings.json";

// Differs from the defaults only in enabled, so it is what the earlier product's {"enabled":
// false} loads as.
QuillonSettings english_start() {
    QuillonSettings s = default_settings();
    s.enabled = false;
    return s;
}

// Puts a quote, a backslash, control characters and multibyte text through the store, not just the
// writer.
QuillonSettings unusual_settings() {
    QuillonSettings s = default_settings();
    s.inputMethod = InputMethod::Vni;
    s.abbreviations = {AbbreviationEntry{"q\"\\", "a\nb\t\x01 \u0111\u01B0\u1EE3c \U0001F600", false}};
    s.excludedApps = {"C:\\Games\\\u00E9.exe"};
    s.osdPosition = "top-right";
    return s;
}

// A plain substring search over the journal lines, so any operation whose line names the path
// counts as touching it.
bool mentions(const std::vector<std::string>& journal, const std::string& path) {
    for (const std::string& line : journal) {
        if (line.find(path) != std::string::npos) return true;
    }
    return false;
}

TEST(ConfigDir, IsUnderRoamingAppDataOrFallsBack) {
    StandinFileSystem files;
    EXPECT_EQ(config_dir(files), CONFIG);
    // A failure of either known folder, local as well as roaming, gives the relative ".quillon"
    // folder.
    for (KnownFolder failing : {KnownFolder::RoamingAppData, KnownFolder::LocalAppData}) {
        StandinFileSystem broken;
        broken.fail_known_folder(failing, "Element not found.");
        EXPECT_EQ(config_dir(broken), ".quillon");
    }
}

TEST(LoadSettings, FirstStartGivesDefaultsAndCreatesNothing) {
    StandinFileSystem files;
    // Comparing entries before and after proves that a load with no file creates nothing, not even
    // the folder.
    std::vector<std::string> before = files.entries();
    SettingsLoad load = load_settings_reporting(files);
    EXPECT_EQ(load.settings, default_settings());
    EXPECT_THAT(load.problem, IsEmpty());
    EXPECT_EQ(files.entries(), before);
}

TEST(WriteSettings, FirstSaveCreatesTheFolderAndThePrettyFile) {
    StandinFileSystem files;
    SettingsWrite write = write_settings(default_settings(), files);
    ASSERT_TRUE(write.file.ok()) << write.file.error;
    EXPECT_EQ(*write.file.value, OURS);
    EXPECT_TRUE(files.is_folder(CONFIG));
    EXPECT_EQ(files.file_content(OURS), default_settings().serialize(JsonStyle::Pretty));
    // The note stays empty because there was no unreadable file to keep.
    EXPECT_THAT(write.backup_note, IsEmpty());
}

TEST(StoreRoundTrip, WhatIsWrittenLoadsEqual) {
    for (const QuillonSettings& record : {default_settings(), unusual_settings(), english_start()}) {
        StandinFileSystem files;
        ASSERT_TRUE(write_settings(record, files).file.ok());
        EXPECT_EQ(load_settings(files), record);
    }
}

TEST(LoadSettings, ReadsAFileSavedWithAByteOrderMark) {
    // Older editors begin a UTF-8 file with the mark; the next save leaves it out.
    StandinFileSystem files;
    files.put_file(OURS, "\xEF\xBB\xBF" + unusual_settings().serialize(JsonStyle::Pretty));
    SettingsLoad load = load_settings_reporting(files);
    EXPECT_EQ(load.settings, unusual_settings());
    EXPECT_THAT(load.problem, IsEmpty());

    // A file with one leading mark counts as readable, so this save makes no backup and writes the
    // text without the mark.
    SettingsWrite write = write_settings(english_start(), files);
    ASSERT_TRUE(write.file.ok()) << write.file.error;
    EXPECT_THAT(write.backup_note, IsEmpty());
    EXPECT_FALSE(files.file_content(OURS + ".bak").has_value());
    EXPECT_EQ(files.file_content(OURS), english_start().serialize(JsonStyle::Pretty));
}

// The earlier product's file is read-only; the copy must not be, or the save below could not
// replace it.
TEST(LoadSettings, CopiesTheEarlierProductsFileOnceWritable) {
    StandinFileSystem files;
    std::string earlier_text = R"({"enabled": false, "theme": "dark"})";
    files.put_file(EARLIER, earlier_text, /*read_only=*/true);

    // The unknown "theme" key is ignored, and only enabled differs from the defaults.
    EXPECT_EQ(load_settings(files), english_start());
    EXPECT_EQ(files.file_content(OURS), earlier_text);
    EXPECT_FALSE(files.is_read_only(OURS));
    EXPECT_EQ(files.file_content(EARLIER), earlier_text);
    EXPECT_TRUE(files.is_read_only(EARLIER));
    EXPECT_THAT(files.journal(), Contains("copy-if-absent " + EARLIER + " -> " + OURS));

    // The copy does not stand in the way of the next save.
    QuillonSettings changed = english_start();
    changed.autoCorrect = false;
    // The copy happens only while OURS is absent, so this save and the reload use our own file
    // alone.
    ASSERT_TRUE(write_settings(changed, files).file.ok());
    EXPECT_EQ(load_settings(files), changed);
}

TEST(LoadSettings, LeavesTheEarlierProductAloneWhenOurFileExists) {
    StandinFileSystem files;
    files.put_file(EARLIER, R"({"enabled": false})");
    files.put_file(OURS, R"({"startWithOs": true})");
    QuillonSettings expected = default_settings();
    expected.startWithOs = true;
    EXPECT_EQ(load_settings(files), expected);
    EXPECT_FALSE(mentions(files.journal(), EARLIER));
}

// Failing Stat on the quillon paths leaves it unknown whether OURS exists, so no copy is made and
// the defaults are used.
TEST(LoadSettings, CopiesOnlyWhenOurFileIsCertainlyAbsent) {
    StandinFileSystem files;
    files.put_file(EARLIER, R"({"enabled": false})");
    files.fail(FileOperation::Stat, std::string(ACCESS_DENIED_TEXT), "quillon");
    EXPECT_EQ(load_settings(files), default_settings());
    EXPECT_FALSE(mentions(files.journal(), EARLIER));
    EXPECT_FALSE(files.file_content(OURS).has_value());
}

TEST(LoadSettings, IgnoresFailuresOfTheOneTimeCopy) {
    const std::pair<FileOperation, const char*> failures[] = {
        {FileOperation::CreateFolders, "Access is denied."},
        {FileOperation::CopyFile, "There is not enough space on the disk."},
    };
    // Whichever step of the copy fails, the load still gives the defaults and leaves no OURS
    // behind.
    for (const auto& [operation, text] : failures) {
        StandinFileSystem files;
        files.put_file(EARLIER, R"({"enabled": false})");
        files.fail(operation, text);
        EXPECT_EQ(load_settings(files), default_settings());
        EXPECT_FALSE(files.file_content(OURS).has_value());
    }
}

TEST(LoadSettings, HasNoEarlierProductWithoutKnownFolders) {
    StandinFileSystem files;
    files.put_file(EARLIER, R"({"enabled": false})");
    // With LocalAppData failing, EARLIER is never looked at, even though it lies under the roaming
    // folder that still works.
    files.fail_known_folder(KnownFolder::LocalAppData, "Element not found.");
    EXPECT_EQ(load_settings(files), default_settings());
    EXPECT_FALSE(mentions(files.journal(), EARLIER));
}

TEST(Store, FallsBackToDotQuillonInTheCurrentDirectory) {
    StandinFileSystem files;
    files.fail_known_folder(KnownFolder::RoamingAppData, "Element not found.");
    SettingsWrite write = write_settings(english_start(), files);
    ASSERT_TRUE(write.file.ok()) << write.file.error;
    EXPECT_EQ(*write.file.value, FALLBACK);
    EXPECT_TRUE(files.file_content(FALLBACK).has_value());
    EXPECT_EQ(load_settings(files), english_start());

    // The fallback path is relative to the current directory, so after moving away the saved file
    // is not found and the defaults return.
    files.set_current_directory("D:\\elsewhere");
    EXPECT_EQ(load_settings(files), default_settings());
}

TEST(LoadSettings, FallsBackToTheDefaultsWholeForAnyUnusableFile) {
    // Among the cases, two marks are one too many, "VNI" is not the accepted spelling, "null" is
    // not an object, and an unclosed object cannot be parsed.
    const std::string contents[] = {
        "",
        " \n\t ",
        "\xEF\xBB\xBF\xEF\xBB\xBF{}",
        R"({"autoCorrect": false, "enabled": "yes"})",
        R"({"autoCorrect": false, "inputMethod": "VNI"})",
        "{\"osdPosition\": \"\xC0\xAF\"}",
        R"({"autoCorrect": false)",
        "null",
    };
    // A valid field beside a bad one is not kept (autoCorrect stays true), and the file itself is
    // left untouched.
    for (const std::string& content : contents) {
        StandinFileSystem files;
        files.put_file(OURS, content);
        SettingsLoad load = load_settings_reporting(files);
        EXPECT_EQ(load.settings, default_settings()) << content;
        EXPECT_THAT(load.problem, StartsWith(OURS + " is not a valid settings record: ")) << content;
        EXPECT_EQ(files.file_content(OURS), content);
    }
}

TEST(LoadSettings, FallsBackToTheDefaultsForAFileItCannotRead) {
    StandinFileSystem files;
    files.put_file(OURS, R"({"enabled": false})");
    // The read error's own text is carried into the problem, and a folder standing at OURS also
    // gives the defaults.
    files.fail(FileOperation::ReadFile,
               "The process cannot access the file because it is being used by another process.");
    SettingsLoad load = load_settings_reporting(files);
    EXPECT_EQ(load.settings, default_settings());
    EXPECT_THAT(load.problem, HasSubstr("being used by another process"));

    StandinFileSystem folder_in_the_way;
    folder_in_the_way.put_folder(OURS);
    EXPECT_EQ(load_settings(folder_in_the_way), default_settings());
}

TEST(WriteSettings, KeepsAnUnreadableFileAsBackupBeforeReplacingIt) {
    StandinFileSystem files;
    // The \x01 byte makes the file unparsable, so the load gives the defaults and promises to keep
    // the file.
    std::string damaged = "{\"abbreviations\": [[\"hn\", \"H\u00E0 N\u1ED9i\"]], \x01}";
    files.put_file(OURS, damaged);
    SettingsLoad load = load_settings_reporting(files);
    ASSERT_EQ(load.settings, default_settings());
    EXPECT_EQ(load.next_save, "the first change saved keeps the file as " + OURS + ".bak");

    SettingsWrite first = write_settings(english_start(), files);
    ASSERT_TRUE(first.file.ok()) << first.file.error;
    EXPECT_EQ(files.file_content(OURS + ".bak"), damaged);
    // The backup note repeats the parser's message with its position and names where the file was
    // kept.
    EXPECT_THAT(first.backup_note, HasSubstr("not a valid settings record: key must be a string at line 1 column 42"));
    EXPECT_THAT(first.backup_note, HasSubstr(OURS + ".bak"));
    EXPECT_EQ(load_settings(files), english_start());

    // Once the file is sound again nothing more is kept.
    SettingsWrite second = write_settings(default_settings(), files);
    ASSERT_TRUE(second.file.ok());
    EXPECT_THAT(second.backup_note, IsEmpty());
    // The second save replaces a sound file, so the old .bak keeps the damaged text rather than a
    // newer copy.
    EXPECT_EQ(files.file_content(OURS + ".bak"), damaged);
}

// A disk too full for the backup: the save is refused, the unreadable file
// and an older backup stay whole, and no half backup is left behind.
TEST(WriteSettings, RefusesToReplaceAnUnreadableFileItCannotKeep) {
    StandinFileSystem files;
    files.put_file(OURS, "not json");
    files.put_file(OURS + ".bak", "an older backup");
    // Both copying and writing fail for .bak, so the backup fails however it is made.
    files.fail(FileOperation::CopyFile, "There is not enough space on the disk.", ".bak");
    files.fail(FileOperation::WriteFile, "There is not enough space on the disk.", ".bak");
    std::vector<std::string> before = files.entries();
    SettingsWrite write = write_settings(default_settings(), files);
    EXPECT_FALSE(write.file.ok());
    EXPECT_THAT(write.file.error, StartsWith("Could not keep the unreadable " + OURS + " as " + OURS + ".bak: "));
    EXPECT_THAT(write.file.error, HasSubstr("There is not enough space on the disk."));
    EXPECT_EQ(files.file_content(OURS), "not json");
    EXPECT_EQ(files.file_content(OURS + ".bak"), "an older backup");
    // An unchanged entry list proves that no half backup was left.
    EXPECT_EQ(files.entries(), before);
}

// One that cannot be read at all cannot be kept either, so it is not replaced.
TEST(WriteSettings, NeverReplacesAFileItCannotRead) {
    StandinFileSystem files;
    // One byte past the cap is enough to refuse the read; a file that is never read cannot be
    // backed up, so the save is refused too.
    files.put_file(OURS, std::string(MAX_READ_FILE_BYTES + 1, ' '));
    std::vector<std::string> before = files.entries();
    SettingsLoad load = load_settings_reporting(files);
    EXPECT_EQ(load.problem, OURS + " could not be read: " + too_large_file_text());
    EXPECT_EQ(load.next_save, "changes are not saved over it");
    SettingsWrite write = write_settings(default_settings(), files);
    EXPECT_FALSE(write.file.ok());
    EXPECT_EQ(write.file.error, "Could not replace " + OURS + ", which could not be read: " + too_large_file_text());
    EXPECT_EQ(files.file_content(OURS)->size(), MAX_READ_FILE_BYTES + 1);
    EXPECT_EQ(files.entries(), before);
}

TEST(WriteSettings, NeverLeavesATruncatedFile) {
    const std::pair<FileOperation, const char*> failures[] = {
        {FileOperation::WriteFile, "There is not enough space on the disk."},
        {FileOperation::ReplaceFile, "The process cannot access the file because it is being used by another process."},
    };
    // After a write failure and after a replace failure, the old file stays whole and no .tmp
    // remains; heal clears the failure so the reload can show the earlier record.
    for (const auto& [operation, text] : failures) {
        StandinFileSystem files;
        ASSERT_TRUE(write_settings(unusual_settings(), files).file.ok());
        std::string before = *files.file_content(OURS);
        files.fail(operation, text);

        SettingsWrite write = write_settings(default_settings(), files);
        EXPECT_FALSE(write.file.ok());
        EXPECT_THAT(write.file.error, HasSubstr(text));
        EXPECT_EQ(files.file_content(OURS), before);
        EXPECT_FALSE(files.file_content(OURS + ".tmp").has_value());
        files.heal();
        EXPECT_EQ(load_settings(files), unusual_settings());
    }
}

TEST(WriteSettings, ReportsAFolderItCannotCreateAndWritesNothing) {
    StandinFileSystem files;
    files.fail(FileOperation::CreateFolders, "Access is denied.");
    std::vector<std::string> before = files.entries();
    SettingsWrite write = write_settings(default_settings(), files);
    EXPECT_FALSE(write.file.ok());
    // The error names the folder that was asked for, followed by the system's text.
    EXPECT_EQ(write.file.error, "Could not create the folder " + CONFIG + ": Access is denied.");
    EXPECT_EQ(files.entries(), before);
}

TEST(WriteSettings, ReportsAFileInThePlaceOfTheFolder) {
    StandinFileSystem files;
    // A file where the folder ROAMING\quillon must be created makes the save fail with the
    // already-exists text.
    files.put_file(ROAMING + "\\quillon", "a file");
    SettingsWrite write = write_settings(default_settings(), files);
    EXPECT_FALSE(write.file.ok());
    EXPECT_THAT(write.file.error, HasSubstr(ALREADY_EXISTS_TEXT));
}

}  // namespace
}  // namespace quillon
