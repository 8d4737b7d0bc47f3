// Where the program names its settings file itself (quillon on Linux): the
// XDG folder, a file given on the command line, and the store's reading and
// writing there, on the stand-in file system and on the machine's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "testing/standin/file_system.h"
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <iterator>

#include "platform/posix/file_system.h"
#include "support/temp_folder.h"
#endif

namespace quillon {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST(SettingsPlace, XdgConfigHomeThenHomeConfig) {
    struct Row {
        const char* xdg;
        const char* home;
        std::optional<SettingsPlace> place;
    };
    const Row rows[] = {
        {"/x/conf", "/home/u", SettingsPlace{"/x/conf/quillon", "/x/conf/quillon/settings.json"}},
        {"/x/conf/", "/home/u", SettingsPlace{"/x/conf/quillon", "/x/conf/quillon/settings.json"}},
        {nullptr, "/home/u", SettingsPlace{"/home/u/.config/quillon", "/home/u/.config/quillon/settings.json"}},
        {"", "/root/", SettingsPlace{"/root/.config/quillon", "/root/.config/quillon/settings.json"}},
        // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
        {"conf", "/home/u", SettingsPlace{"/home/u/.config/quillon", "/home/u/.config/quillon/settings.json"}},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(xdg_settings_place(row.xdg, row.home), row.place)
            << (row.xdg ? row.xdg : "(unset)") << " " << (row.home ? row.home : "(unset)");
    }
}

TEST(SettingsPlace, AGivenFileIsInTheFolderItsPathNames) {
    const std::pair<const char*, SettingsPlace> rows[] = {
        {"/tmp/vni.json", {"/tmp", "/tmp/vni.json"}},
        {"/vni.json", {"/", "/vni.json"}},
        {"conf/vni.json", {"conf", "conf/vni.json"}},
        {"vni.json", {".", "vni.json"}},
    };
    for (const auto& [path, place] : rows) EXPECT_EQ(settings_place_of_file(path), place) << path;
}

TEST(SettingsPlace, WrittenThroughATemporaryFileAndReadBackThere) {
    StandinFileSystem files;
    const SettingsPlace place{"C:\\elsewhere\\q", "C:\\elsewhere\\q\\mine.json"};
    QuillonSettings settings = default_settings();
    settings.inputMethod = InputMethod::Vni;
    const SettingsWrite written = write_settings(settings, files, place);
    ASSERT_TRUE(written.file.ok()) << written.file.error;
    EXPECT_EQ(*written.file.value, place.file);
    EXPECT_THAT(files.journal(),
                ::testing::Contains("replace C:\\elsewhere\\q\\mine.json.tmp -> C:\\elsewhere\\q\\mine.json"));
    EXPECT_FALSE(files.file_content(place.file + ".tmp"));
    EXPECT_EQ(load_settings_reporting(files, place).settings.inputMethod, InputMethod::Vni);
    // The known folders' file is no concern of a named place.
    EXPECT_FALSE(files.file_content(settings_file_path(files)));
}

TEST(SettingsPlace, AMissingFileGivesTheDefaultsAndABrokenOneSaysWhereItBreaks) {
    StandinFileSystem files;
    const SettingsPlace place{"C:\\q", "C:\\q\\mine.json"};
    SettingsLoad missing = load_settings_reporting(files, place);
    EXPECT_EQ(missing.problem, "");
    EXPECT_EQ(missing.settings.inputMethod, default_settings().inputMethod);

    files.put_file(place.file, "{\n  \"inputMethod\": 3\n}");
    SettingsLoad wrong = load_settings_reporting(files, place);
    // The file is named once, by its own name.
    EXPECT_THAT(wrong.problem, StartsWith("C:\\q\\mine.json is not a valid settings record: "));
    EXPECT_THAT(wrong.problem, Not(HasSubstr("settings.json")));
    EXPECT_THAT(wrong.problem, HasSubstr("at line 2 column"));
    EXPECT_EQ(wrong.settings.inputMethod, default_settings().inputMethod);
}

#ifndef _WIN32
// A folder of its own on the machine's disk, removed afterwards.
class SettingsOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        dir = make_temp_folder("quillon-place");
        ASSERT_FALSE(std::filesystem::path(dir).empty());
        place = SettingsPlace{(dir / "quillon").string(), (dir / "quillon" / "settings.json").string()};
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Every name in a folder, sorted.
    static std::vector<std::string> names_in(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string content_of(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static QuillonSettings viqr() {
        QuillonSettings settings = default_settings();
        settings.inputMethod = InputMethod::Viqr;
        return settings;
    }

    std::filesystem::path dir;
    SettingsPlace place;
    PosixFileSystem files;
};

// A folder made on the way, the file replaced whole, nothing left beside it,
// and the record read back.
TEST_F(SettingsOnDisk, KeptOnTheMachinesFileSystem) {
    for (int save = 0; save < 2; ++save) {
        const SettingsWrite written = write_settings(viqr(), files, place);
        ASSERT_TRUE(written.file.ok()) << written.file.error;
    }
    EXPECT_EQ(names_in(dir / "quillon"), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(load_settings_reporting(files, place).settings.inputMethod, InputMethod::Viqr);

    std::ofstream(place.file) << "{\n  \"inputMethod\": \"vni\",\n";
    const SettingsLoad broken = load_settings_reporting(files, place);
    EXPECT_THAT(broken.problem, HasSubstr("at line 3 column"));
    const SettingsWrite kept = write_settings(viqr(), files, place);
    ASSERT_TRUE(kept.file.ok()) << kept.file.error;
    EXPECT_TRUE(std::filesystem::exists(place.file + ".bak"));
}

// Only a regular file of a sane size is read: a pipe, a device or an endless
// file gives the defaults at once with the reason, and a save refuses to
// replace it (a pipe never waits for a writer, a device is never written).
TEST_F(SettingsOnDisk, WhatIsNoRegularFileIsNeitherReadNorReplaced) {
    struct Row {
        const char* what;
        void (*make)(const std::filesystem::path& file);
        const char* why;
    };
    const Row rows[] = {
        {"a FIFO", [](const std::filesystem::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); },
         "it is a FIFO, not a regular file"},
        {"a link to a FIFO",
         [](const std::filesystem::path& file) {
             ASSERT_EQ(mkfifo((file.string() + ".fifo").c_str(), 0644), 0);
             std::filesystem::create_symlink(file.filename().string() + ".fifo", file);
         },
         "it is a FIFO, not a regular file"},
        {"a link to /dev/zero",
         [](const std::filesystem::path& file) { std::filesystem::create_symlink("/dev/zero", file); },
         "it is a character device, not a regular file"},
        {"a file past the cap",
         [](const std::filesystem::path& file) {
             std::ofstream(file) << "{}";
             std::filesystem::resize_file(file, MAX_READ_FILE_BYTES + 1);
         },
         "the file is larger than 16 MiB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(place.folder);
        std::filesystem::create_directories(place.folder);
        row.make(place.file);
        const std::vector<std::string> before = names_in(place.folder);

        const SettingsLoad load = load_settings_reporting(files, place);
        EXPECT_EQ(load.settings, default_settings());
        EXPECT_THAT(load.problem, StartsWith(place.file));
        EXPECT_THAT(load.problem, HasSubstr(" could not be read: " + std::string(row.why)));
        EXPECT_EQ(load.next_save, "changes are not saved over it");

        const SettingsWrite write = write_settings(viqr(), files, place);
        EXPECT_FALSE(write.file.ok());
        EXPECT_THAT(write.file.error, StartsWith("Could not replace "));
        EXPECT_THAT(write.file.error, HasSubstr(", which could not be read: " + std::string(row.why)));
        EXPECT_EQ(names_in(place.folder), before);
    }
}

// A settings.json kept as a link (in a dotfiles folder) stays a link: the
// file it leads to gets the record, and a backup beside it.
TEST_F(SettingsOnDisk, ALinkStaysALinkAndItsFileGetsTheRecord) {
    const std::filesystem::path dotfiles = dir / "dotfiles";
    const std::filesystem::path target = dotfiles / "quillon.json";
    std::filesystem::create_directories(dotfiles);
    std::filesystem::create_directories(place.folder);
    std::ofstream(target) << R"({"inputMethod": "vni"})";
    std::filesystem::create_symlink("../dotfiles/quillon.json", place.file);

    const SettingsLoad load = load_settings_reporting(files, place);
    EXPECT_EQ(load.problem, "");
    EXPECT_EQ(load.settings.inputMethod, InputMethod::Vni);
    const SettingsWrite write = write_settings(viqr(), files, place);
    ASSERT_TRUE(write.file.ok()) << write.file.error;
    EXPECT_TRUE(std::filesystem::is_symlink(place.file));
    EXPECT_EQ(content_of(target), viqr().serialize(JsonStyle::Pretty));
    EXPECT_EQ(names_in(dotfiles), std::vector<std::string>{"quillon.json"});
    EXPECT_EQ(names_in(place.folder), std::vector<std::string>{"settings.json"});

    std::ofstream(target) << "{ broken";
    const SettingsWrite kept = write_settings(default_settings(), files, place);
    ASSERT_TRUE(kept.file.ok()) << kept.file.error;
    EXPECT_TRUE(std::filesystem::is_symlink(place.file));
    EXPECT_EQ(content_of(target.string() + ".bak"), "{ broken");
    EXPECT_EQ(content_of(target), default_settings().serialize(JsonStyle::Pretty));
}

// A link that leads nowhere is reported, not taken for an absent file; the
// first save creates the file it names.
TEST_F(SettingsOnDisk, ALinkThatLeadsNowhereIsReportedAndTheSaveCreatesItsFile) {
    std::filesystem::create_directories(place.folder);
    const std::string target = place.folder + "/gone.json";
    std::filesystem::create_symlink(target, place.file);

    const SettingsLoad load = load_settings_reporting(files, place);
    EXPECT_EQ(load.settings, default_settings());
    EXPECT_EQ(load.problem,
              place.file + " is a link to " + target + ", which could not be read: No such file or directory");
    EXPECT_EQ(load.next_save, "the first change saved creates " + target);

    const SettingsWrite write = write_settings(viqr(), files, place);
    ASSERT_TRUE(write.file.ok()) << write.file.error;
    EXPECT_TRUE(std::filesystem::is_symlink(place.file));
    EXPECT_EQ(load_settings_reporting(files, place).settings, viqr());
}

// A disk that fills up while the unreadable file is being kept: the save is
// refused and no cut-off backup is left behind. Files this process writes
// are held to nothing, as a full disk would hold them.
TEST_F(SettingsOnDisk, AFullDiskLeavesNoHalfBackup) {
    std::filesystem::create_directories(place.folder);
    std::ofstream(place.file) << "{ not a record }";
    const std::vector<std::string> before = names_in(place.folder);

    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous_signal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = saved;
    full.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    const SettingsWrite write = write_settings(viqr(), files, place);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_signal);

    EXPECT_FALSE(write.file.ok());
    EXPECT_THAT(write.file.error,
                StartsWith("Could not keep the unreadable " + place.file + " as " + place.file + ".bak: "));
    EXPECT_THAT(write.file.error, HasSubstr("File too large"));
    EXPECT_EQ(names_in(place.folder), before);
    EXPECT_EQ(content_of(place.file), "{ not a record }");
}
#endif

}  // namespace
}  // namespace quillon
