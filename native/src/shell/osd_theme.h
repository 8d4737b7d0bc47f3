// The colour theme of the on-screen display, remembered between runs: the
// settings page keeps its theme in the browser's storage and reports it when
// it loads, but the program usually starts in the background, long before any
// page, and its native display must not show the wrong theme until then. A
// one-word file of the program's own beside settings.json ("osd-theme":
// "dark" or "light"), not part of the settings record.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"

namespace quillon {

inline constexpr const char* OSD_THEME_FILE_NAME = "osd-theme";

std::string osd_theme_file_path(FileSystem& files);

// True for dark, false for light; none when nothing (readable) was remembered.
std::optional<bool> remembered_osd_theme(FileSystem& files);

// Writes the theme when it differs from the one remembered; the failure text, if any.
std::optional<std::string> remember_osd_theme(FileSystem& files, bool dark);

}  // namespace quillon
