// A file system that hands every call to another one. A test derives from it
// and overrides only the calls it changes (a moved known folder, a write that
// throws).
#pragma once

#include "platform/file_system.h"

namespace quillon {

class FileSystemRelay : public FileSystem {
public:
    explicit FileSystemRelay(FileSystem& inner) : inner_(inner) {}

    Result<std::string> known_folder(KnownFolder folder) override { return inner_.known_folder(folder); }
    PathStatus stat(std::string_view path) override { return inner_.stat(path); }
    Outcome create_folders(std::string_view path) override { return inner_.create_folders(path); }
    Outcome copy_file(std::string_view from, std::string_view to, CopyMode mode) override {
        return inner_.copy_file(from, to, mode);
    }
    Outcome clear_read_only(std::string_view path) override { return inner_.clear_read_only(path); }
    Result<std::string> resolve_links(std::string_view path) override { return inner_.resolve_links(path); }
    Result<std::string> read_file(std::string_view path) override { return inner_.read_file(path); }
    Outcome write_file(std::string_view path, std::string_view bytes) override {
        return inner_.write_file(path, bytes);
    }
    Outcome replace_file(std::string_view from, std::string_view to) override { return inner_.replace_file(from, to); }
    Outcome append_file(std::string_view path, std::string_view bytes) override {
        return inner_.append_file(path, bytes);
    }
    Outcome remove_file(std::string_view path) override { return inner_.remove_file(path); }
    Result<std::string> current_directory() override { return inner_.current_directory(); }

private:
    FileSystem& inner_;
};

}  // namespace quillon
