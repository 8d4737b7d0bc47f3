#include "platform/file_dialog.h"

namespace quillon {

std::u16string file_dialog_filter_text(FileDialogKind kind, FileDialogFilter filter) {
    // u"" literals stop at no NUL: the embedded ones are part of the text.
    using namespace std::string_view_literals;
    if (filter == FileDialogFilter::json) {
        return std::u16string(u"JSON Files (*.json)\0*.json\0All Files (*.*)\0*.*\0\0"sv);
    }
    if (kind == FileDialogKind::open) {
        return std::u16string(u"Text Files (*.txt, *.rtf)\0*.txt;*.rtf\0All Files (*.*)\0*.*\0\0"sv);
    }
    return std::u16string(u"Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0\0"sv);
}

}  // namespace quillon
