#include "platform/file_dialog.h"

namespace quillon {

FileTypeFilter file_dialog_file_type(FileDialogKind kind, FileDialogFilter filter) {
    if (filter == FileDialogFilter::json) return {"JSON Files (*.json)", "*.json"};
    // A conversion reads .txt and .rtf files; it writes text.
    if (kind == FileDialogKind::open) return {"Text Files (*.txt, *.rtf)", "*.txt;*.rtf"};
    return {"Text Files (*.txt)", "*.txt"};
}

std::u16string file_dialog_filter_text(FileDialogKind kind, FileDialogFilter filter) {
    const FileTypeFilter type = file_dialog_file_type(kind, filter);
    std::u16string text;
    // The descriptions and patterns are ASCII.
    for (std::string_view part :
         {type.description, type.patterns, std::string_view("All Files (*.*)"), std::string_view("*.*")}) {
        for (char c : part) text.push_back(static_cast<char16_t>(c));
        text.push_back(u'\0');
    }
    text.push_back(u'\0');
    return text;
}

}  // namespace quillon
