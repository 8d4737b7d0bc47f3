#include "testing/control/control_channel.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "testing/standin/clipboard.h"
#include "testing/standin/desktop.h"
#include "testing/standin/desktop_app.h"
#include "testing/standin/desktop_script.h"
#include "testing/standin/file_dialog.h"
#include "testing/standin/desktop_registry.h"
#include "testing/standin/file_system.h"
#include "testing/standin/process.h"
#include "hook/keyboard_side.h"
#include "settings/settings_store.h"
#include "text/utf.h"
#include "app/program_context.h"
#include "app/debug_log.h"
#include "app/osd.h"

namespace quillon {

namespace {

using Json = nlohmann::json;

PageReply reply(const Json& value) { return PageReply{true, value.dump()}; }
PageReply refuse(std::string text) { return PageReply{false, std::move(text)}; }

constexpr const char* NOT_ON_THIS_DESKTOP = "not on this desktop: the request scripts the stand-in desktop";

struct Request {
    ControlContext& context;
    const Json& args;

    AppDesktop desktop() const { return context.desktop; }
    const ControlDesk& desk() const { return context.desk; }

    std::string text(const char* name) const {
        const auto found = args.find(name);
        if (found == args.end() || !found->is_string()) throw std::invalid_argument(std::string("needs the text ") + name);
        return found->get<std::string>();
    }
    bool flag(const char* name, bool otherwise) const {
        const auto found = args.find(name);
        return found != args.end() && found->is_boolean() ? found->get<bool>() : otherwise;
    }
};

// Runs `work` with the keyboard desktop, which the typing pad may be using.
template <class Work>
auto with_keyboard(const ControlDesk& desk, Work work) {
    std::unique_lock<std::mutex> hold;
    if (desk.keyboard_lock != nullptr) hold = std::unique_lock(*desk.keyboard_lock);
    return work(*desk.keyboard);
}

std::string tray_picture_name(const std::optional<Picture>& picture) {
    if (!picture) return "none";
    const std::optional<TrayPictures>& pictures = load_tray_icons();
    if (pictures && *picture == pictures->vietnamese) return "vietnamese";
    if (pictures && *picture == pictures->english) return "english";
    if (*picture == default_window_picture()) return "default";
    return "other";
}

Json window_state(const Request& request, std::string_view label) {
    if (request.desk().desktop == nullptr) {
        return Json{{"visible", request.desktop().shell.window_visible(label)}};
    }
    const std::optional<StandinWindow> window = request.desk().desktop->window(label);
    if (!window) return nullptr;
    Json position = nullptr;
    if (window->position) position = Json::array({window->position->x, window->position->y});
    return Json{{"visible", window->visible},
                {"focused", window->focused},
                {"ignoresMouse", window->ignores_mouse},
                {"alwaysOnTop", window->always_on_top},
                {"position", position}};
}

Json tray_state(const Request& request) {
    StandinDesktopApp& desktop = *request.desk().desktop;
    const auto menu = desktop.tray_menu(TRAY_ICON_ID);
    if (!menu) return nullptr;
    Json items = Json::array();
    for (const TrayMenuItem& item : *menu) {
        items.push_back(Json{{"id", item.id}, {"text", item.text}, {"enabled", item.enabled}});
    }
    return Json{{"picture", tray_picture_name(desktop.tray_picture(TRAY_ICON_ID))},
                {"menu", items},
                {"menuOpens", desktop.tray_menu_opens()}};
}

TrayIconEvent tray_click(const Request& request) {
    static const std::map<std::string, TrayButton> BUTTONS = {
        {"left", TrayButton::left}, {"right", TrayButton::right}, {"middle", TrayButton::middle}};
    static const std::map<std::string, TrayIconEvent::Kind> KINDS = {
        {"click", TrayIconEvent::Kind::click}, {"double-click", TrayIconEvent::Kind::double_click},
        {"enter", TrayIconEvent::Kind::enter}, {"move", TrayIconEvent::Kind::move},
        {"leave", TrayIconEvent::Kind::leave}};
    TrayIconEvent event;
    const std::string kind = request.args.contains("kind") ? request.text("kind") : "click";
    const std::string button = request.args.contains("button") ? request.text("button") : "left";
    if (!KINDS.contains(kind)) throw std::invalid_argument("unknown tray event kind " + kind);
    if (!BUTTONS.contains(button)) throw std::invalid_argument("unknown mouse button " + button);
    event.kind = KINDS.at(kind);
    event.button = BUTTONS.at(button);
    event.released = request.flag("released", true);
    return event;
}

using Handler = std::function<PageReply(const Request&)>;

// Requests that act as the person at the desk or the system would.
PageReply press_hotkey(const Request&) { return reply(toggle_keyboard_language()); }

PageReply tray_menu(const Request& request) {
    const std::string id = request.text("id");
    if (request.desk().desktop != nullptr) {
        request.desk().desktop->deliver_tray_menu_item(id);
    } else {
        on_tray_menu_event(request.desktop(), id);
    }
    return reply(nullptr);
}

PageReply tray_icon(const Request& request) {
    const TrayIconEvent event = tray_click(request);
    if (request.desk().desktop != nullptr) {
        request.desk().desktop->deliver_tray_icon_event(event);
    } else {
        on_tray_icon_event(request.desktop(), event);
    }
    return reply(nullptr);
}

PageReply close_window(const Request& request) {
    const std::string label = request.text("label");
    if (request.desk().desktop != nullptr) {
        request.desk().desktop->deliver_close_request(label);
    } else {
        (void)close_as_requested(request.desktop(), label);
    }
    return reply(nullptr);
}

PageReply show_window(const Request& request) {
    const std::string label = request.text("label");
    const DesktopOutcome shown = request.desktop().shell.show_window(label);
    if (!shown.ok()) return refuse(*shown.error);
    (void)request.desktop().shell.focus_window(label);
    return reply(nullptr);
}

PageReply foreground(const Request& request) {
    if (request.desk().keyboard == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    std::string exe = request.args.contains("exe") ? request.text("exe")
                      : request.flag("game", false) ? "cs2.exe"
                                                     : "notepad.exe";
    with_keyboard(request.desk(), [&](Desktop& keyboard) { return keyboard.open_app(exe); });
    return reply(exe);
}

PageReply type_script(const Request& request) {
    if (request.desk().keyboard == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    auto steps = parse_desk_script(request.text("script"));
    if (auto* error = std::get_if<ScriptError>(&steps)) return refuse("bad script: " + error->message);
    const std::string text = with_keyboard(request.desk(), [&](Desktop& keyboard) {
        play_desk_script(keyboard, std::get<std::vector<ScriptStep>>(steps));
        return keyboard.foreground_text();
    });
    return reply(text);
}

// Requests that read what the pages cannot see.
PageReply window(const Request& request) { return reply(window_state(request, request.text("label"))); }

PageReply state(const Request& request) {
    Json windows = Json::object();
    for (std::string_view label : {MAIN_WINDOW_LABEL, OSD_WINDOW_LABEL}) windows[std::string(label)] = window_state(request, label);
    StandinDesktopApp* standin = request.desk().desktop;
    Json tray = standin != nullptr ? tray_state(request) : Json(nullptr);
    Json osd_theme = standin != nullptr ? Json(standin->osd_theme_dark() ? "dark" : "light") : Json(nullptr);
    return reply(Json{{"windows", windows},
                      {"tray", tray},
                      {"osdTheme", osd_theme},
                      {"vietnamese", current_vietnamese_mode()}});
}

// The settings file's text, or nothing when it cannot be read.
std::optional<std::string> settings_text() {
    FileSystem& files = *ports().files;
    FileText read = files.read_file(settings_file_path(files));
    if (!read.ok) return std::nullopt;
    return std::move(read.text);
}

PageReply settings_file(const Request&) {
    const std::optional<std::string> text = settings_text();
    return text ? reply(*text) : reply(nullptr);
}

PageReply read_settings(const Request&) {
    const std::optional<std::string> text = settings_text();
    if (!text) return reply(nullptr);
    Json parsed = Json::parse(*text, nullptr, false);
    return reply(parsed.is_discarded() ? Json(nullptr) : parsed);
}

PageReply listening(const Request& request) {
    if (request.context.pages == nullptr) return refuse("no pages are served");
    return reply(request.context.pages->is_listening(request.text("label"), request.text("event")));
}

PageReply launch_url(const Request& request) {
    if (request.context.pages == nullptr) return refuse("no pages are served");
    const std::string url = request.context.pages->launch_url(request.text("label"));
    if (url.empty()) return refuse("no window labelled " + request.text("label"));
    return reply(url);
}

// Requests that make the system misbehave.
PageReply fail_settings_write(const Request& request) {
    if (request.desk().files == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    if (request.flag("on", true)) {
        request.desk().files->fail(FileOperation::WriteFile, std::string(ACCESS_DENIED_TEXT), SETTINGS_FILE_NAME);
    } else {
        request.desk().files->heal();
    }
    return reply(nullptr);
}

PageReply poison_app_state(const Request&) {
    AppState& app_state = program_context().app_state;
    std::lock_guard hold(app_state.mutex);
    app_state.poisoned = true;
    return reply(nullptr);
}

// Every later clipboard open fails ({on: false} heals the clipboard).
PageReply fail_clipboard(const Request& request) {
    if (request.desk().clipboard == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    if (request.flag("on", true)) {
        request.desk().clipboard->fail(ClipboardCall::Open);
    } else {
        request.desk().clipboard->heal();
    }
    return reply(nullptr);
}

// Every later registry call fails with the error code ({error: 0} heals it).
PageReply fail_registry(const Request& request) {
    if (request.desk().registry == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const auto error = request.args.find("error");
    if (error == request.args.end() || !error->is_number_integer()) throw std::invalid_argument("needs the error code");
    request.desk().registry->fail_with(error->get<long>());
    return reply(nullptr);
}

// The process's elevation, and what an elevated start answers (32 or below:
// the start failed with that code).
PageReply elevation(const Request& request) {
    if (request.desk().process == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    if (request.args.contains("elevated")) request.desk().process->set_elevated(request.flag("elevated", false));
    const auto answer = request.args.find("startAnswer");
    if (answer != request.args.end()) {
        if (!answer->is_number_unsigned()) throw std::invalid_argument("startAnswer must be a number");
        request.desk().process->answer_elevated_start(answer->get<std::uintptr_t>());
    }
    return reply(nullptr);
}

// The clipboard and files of the stand-in desktop.
PageReply set_clipboard(const Request& request) {
    if (request.desk().clipboard == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    request.desk().clipboard->hold_utf8_text(request.text("text"));
    return reply(nullptr);
}

PageReply get_clipboard(const Request& request) {
    if (request.desk().clipboard == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const std::optional<std::u16string> held = request.desk().clipboard->held_text();
    return held ? reply(utf16_to_utf8(*held)) : reply(nullptr);
}

// A path in the stand-in user's documents folder, which is made when missing.
std::string control_file_path(StandinFileSystem& files, const std::string& name) {
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos) {
        throw std::invalid_argument("a file name without folders is needed");
    }
    constexpr std::string_view DOCUMENTS = "C:\\Users\\standin\\Documents";
    files.put_folder(DOCUMENTS);
    return std::string(DOCUMENTS) + "\\" + name;
}

PageReply file_path(const Request& request) {
    if (request.desk().files == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    return reply(Json{{"path", control_file_path(*request.desk().files, request.text("name"))}});
}

PageReply write_file(const Request& request) {
    if (request.desk().files == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const std::string path = control_file_path(*request.desk().files, request.text("name"));
    request.desk().files->put_file(path, request.text("text"));
    return reply(Json{{"path", path}});
}

PageReply read_file(const Request& request) {
    if (request.desk().files == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const std::optional<std::string> content = request.desk().files->file_content(request.text("path"));
    return content ? reply(*content) : reply(nullptr);
}

// The file dialogs' answers, one queue for both kinds, in the order asked.
PageReply queue_dialog(const Request& request) {
    StandinFileDialogs* dialogs = request.desk().dialogs;
    if (dialogs == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const auto path = request.args.find("path");
    const auto fail = request.args.find("fail");
    if (fail != request.args.end() && fail->is_number_unsigned()) {
        dialogs->answer_failure(fail->get<std::uint32_t>());
    } else if (path != request.args.end() && path->is_string()) {
        dialogs->answer_path(path->get<std::string>());
    } else if (path == request.args.end() || path->is_null()) {
        dialogs->answer_cancel();
    } else {
        throw std::invalid_argument("needs a path (text, or null to cancel) or fail (an error code)");
    }
    return reply(nullptr);
}

PageReply dialogs_asked(const Request& request) {
    if (request.desk().dialogs == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    Json asked = Json::array();
    for (const StandinFileDialogs::Call& call : request.desk().dialogs->calls()) {
        asked.push_back(Json{{"kind", call.kind == FileDialogKind::open ? "open" : "save"},
                             {"filterType", call.filter == FileDialogFilter::json ? "json" : "text"}});
    }
    return reply(asked);
}

// What the pages sent to log_js, oldest first, left in the log for get_debug_logs.
PageReply js_log(const Request&) {
    constexpr std::string_view JS_TAG = "[JS] ";
    DebugLog& log = program_context().log;
    Json texts = Json::array();
    std::lock_guard hold(log.buffer_mutex);
    for (const std::string& line : log.buffer) {
        if (line.starts_with(JS_TAG)) texts.push_back(line.substr(JS_TAG.size()));
    }
    return reply(texts);
}

// The autostart value under the current user's Run key, or null.
PageReply autostart(const Request&) {
    RegistryPort& registry = *ports().registry;
    RegistryKey key = 0;
    if (registry.open_user_key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Run", false, key) != REGISTRY_OK) {
        return reply(nullptr);
    }
    std::u16string buffer(1024, u'\0');
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size() * sizeof(char16_t));
    const long read = registry.get_text_value(key, u"", u"Quillon", buffer, size);
    registry.close_key(key);
    if (read != REGISTRY_OK || size < sizeof(char16_t)) return reply(nullptr);
    buffer.resize(size / sizeof(char16_t) - 1);
    return reply(utf16_to_utf8(buffer));
}

const std::map<std::string, Handler, std::less<>>& handlers() {
    static const std::map<std::string, Handler, std::less<>> table = {
        {"press-hotkey", press_hotkey},
        {"tray-menu", tray_menu},
        {"tray-icon", tray_icon},
        {"close-window", close_window},
        {"show-window", show_window},
        {"foreground", foreground},
        {"type", type_script},
        {"window", window},
        {"state", state},
        {"settings-file", settings_file},
        {"read-settings", read_settings},
        {"launch-url", launch_url},
        {"listening", listening},
        {"fail-settings-write", fail_settings_write},
        {"poison-app-state", poison_app_state},
        {"fail-clipboard", fail_clipboard},
        {"fail-registry", fail_registry},
        {"elevation", elevation},
        {"set-clipboard", set_clipboard},
        {"get-clipboard", get_clipboard},
        {"file-path", file_path},
        {"write-file", write_file},
        {"read-file", read_file},
        {"queue-dialog", queue_dialog},
        {"dialogs-asked", dialogs_asked},
        {"autostart", autostart},
        {"js-log", js_log},
    };
    return table;
}

}  // namespace

PageReply handle_control(ControlContext& context, std::string_view request, std::string_view args_json) {
    const auto found = handlers().find(request);
    if (found == handlers().end()) return refuse("unknown control request " + std::string(request));
    const Json args = args_json.empty() ? Json::object() : Json::parse(args_json, nullptr, false);
    if (args.is_discarded() || !args.is_object()) return refuse("the arguments must be a JSON object");
    try {
        return found->second(Request{context, args});
    } catch (const std::exception& error) {
        return refuse(std::string(request) + ": " + error.what());
    }
}

ControlChannel control_channel(ControlDesk desk) {
    return [desk](const AppDesktop& desktop, PageHost* pages, std::string_view request, std::string_view args_json) {
        ControlContext context{desktop, desk, pages};
        return handle_control(context, request, args_json);
    };
}

}  // namespace quillon
