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
#include "platform/posix/file_system.h"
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
    EXPECT_THAT(files.journal(), ::testing::Contains("replace C:\\elsewhere\\q\\mine.json.tmp -> C:\\elsewhere\\q\\mine.json"));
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
// On the machine's own file system: a folder made on the way, the file
// replaced whole, nothing left beside it, and the record read back.
TEST(SettingsPlace, KeptOnTheMachinesFileSystem) {
    std::string made = (std::filesystem::temp_directory_path() / "quillon-place-XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const std::filesystem::path dir = made;
    PosixFileSystem files;
    const SettingsPlace place{(dir / "quillon").string(), (dir / "quillon" / "settings.json").string()};
    QuillonSettings settings = default_settings();
    settings.inputMethod = InputMethod::Viqr;
    for (int save = 0; save < 2; ++save) {
        const SettingsWrite written = write_settings(settings, files, place);
        ASSERT_TRUE(written.file.ok()) << written.file.error;
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "quillon")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
    EXPECT_EQ(load_settings_reporting(files, place).settings.inputMethod, InputMethod::Viqr);

    std::ofstream(place.file) << "{\n  \"inputMethod\": \"vni\",\n";
    const SettingsLoad broken = load_settings_reporting(files, place);
    EXPECT_THAT(broken.problem, HasSubstr("at line 3 column"));
    const SettingsWrite kept = write_settings(settings, files, place);
    ASSERT_TRUE(kept.file.ok()) << kept.file.error;
    EXPECT_TRUE(std::filesystem::exists(place.file + ".bak"));
    std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace quillon
