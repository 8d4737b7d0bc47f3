// The program's entry point until the application shell exists: loads the
// settings as start-up will (the one-time copy from the earlier product's folder
// and the fall-back to defaults included) and shows where they live and what
// they hold.
#include <cstdio>
#include <string>

#include "platform/windows_input/keyboard_side.h"
#include "settings/settings_store.h"

int main() {
    using namespace quillon;
    FileSystem& files = *ports().files;
    const SettingsLoad load = load_settings_reporting(files);
    std::printf("settings folder: %s\n", config_dir(files).c_str());
    if (!load.problem.empty()) std::printf("defaults in use: %s\n", load.problem.c_str());
    std::printf("%s\n", load.settings.serialize(JsonStyle::Pretty).c_str());
    return 0;
}
