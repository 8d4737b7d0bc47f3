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

// A text that is not UTF-8 (a stand-in clipboard holds any bytes) is sent
// with U+FFFD in place of the bad bytes rather than refused.
Result<std::string> reply(const Json& value) {
    return Result<std::string>::success(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
Result<std::string> refuse(std::string text) { return Result<std::string>::failure(std::move(text)); }

constexpr const char* NOT_ON_THIS_DESKTOP = "not on this desktop: the request scripts the stand-in desktop";

struct Request {
    ControlTargets& targets;
    std::string_view name;
    const Json& args;

    DesktopPorts desktop() const { return targets.desktop; }
    const ControlDesk& desk() const { return targets.desk; }

    // The refusal of arguments this request cannot use.
    std::string bad_args_text(std::string_view why) const { return std::string(name) + ": " + std::string(why); }
    Result<std::string> bad_args(std::string_view why) const { return refuse(bad_args_text(why)); }

    // The text argument, or the refusal of its absence.
    Result<std::string> text(const char* key) const {
        const auto found = args.find(key);
        if (found == args.end() || !found->is_string()) return bad_args(std::string("needs the text ") + key);
        return Result<std::string>::success(found->get<std::string>());
    }
    // The text argument, or `otherwise` when the key is absent.
    Result<std::string> text_or(const char* key, const char* otherwise) const {
        return args.contains(key) ? text(key) : Result<std::string>::success(otherwise);
    }
    bool flag(const char* key, bool otherwise) const {
        const auto found = args.find(key);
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

Result<TrayIconEvent> tray_click(const Request& request) {
    static const std::map<std::string, TrayButton> BUTTONS = {
        {"left", TrayButton::left}, {"right", TrayButton::right}, {"middle", TrayButton::middle}};
    static const std::map<std::string, TrayIconEvent::Kind> KINDS = {
        {"click", TrayIconEvent::Kind::click}, {"double-click", TrayIconEvent::Kind::double_click},
        {"enter", TrayIconEvent::Kind::enter}, {"move", TrayIconEvent::Kind::move},
        {"leave", TrayIconEvent::Kind::leave}};
    const Result<std::string> kind = request.text_or("kind", "click");
    if (!kind.ok()) return Result<TrayIconEvent>::failure(kind.error);
    const Result<std::string> button = request.text_or("button", "left");
    if (!button.ok()) return Result<TrayIconEvent>::failure(button.error);
    const auto found_kind = KINDS.find(*kind.value);
    if (found_kind == KINDS.end()) {
        return Result<TrayIconEvent>::failure(request.bad_args_text("unknown tray event kind " + *kind.value));
    }
    const auto found_button = BUTTONS.find(*button.value);
    if (found_button == BUTTONS.end()) {
        return Result<TrayIconEvent>::failure(request.bad_args_text("unknown mouse button " + *button.value));
    }
    TrayIconEvent event;
    event.kind = found_kind->second;
    event.button = found_button->second;
    event.released = request.flag("released", true);
    return Result<TrayIconEvent>::success(event);
}

using Handler = std::function<Result<std::string>(const Request&)>;

// Requests that act as the person at the desk or the system would.
Result<std::string> press_hotkey(const Request&) { return reply(toggle_keyboard_language()); }

Result<std::string> tray_menu(const Request& request) {
    const Result<std::string> id = request.text("id");
    if (!id.ok()) return id;
    if (request.desk().desktop != nullptr) {
        request.desk().desktop->deliver_tray_menu_item(*id.value);
    } else {
        on_tray_menu_event(request.desktop(), *id.value);
    }
    return reply(nullptr);
}

Result<std::string> tray_icon(const Request& request) {
    const Result<TrayIconEvent> event = tray_click(request);
    if (!event.ok()) return refuse(event.error);
    if (request.desk().desktop != nullptr) {
        request.desk().desktop->deliver_tray_icon_event(*event.value);
    } else {
        on_tray_icon_event(request.desktop(), *event.value);
    }
    return reply(nullptr);
}

Result<std::string> close_window(const Request& request) {
    const Result<std::string> label = request.text("label");
    if (!label.ok()) return label;
    if (request.desk().desktop != nullptr) {
        request.desk().desktop->deliver_close_request(*label.value);
    } else {
        (void)close_as_requested(request.desktop(), *label.value);
    }
    return reply(nullptr);
}

Result<std::string> show_window(const Request& request) {
    const Result<std::string> label = request.text("label");
    if (!label.ok()) return label;
    const Outcome shown = request.desktop().shell.show_window(*label.value);
    if (!shown.ok()) return refuse(shown.error);
    (void)request.desktop().shell.focus_window(*label.value);
    return reply(nullptr);
}

Result<std::string> foreground(const Request& request) {
    if (request.desk().keyboard == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const Result<std::string> exe = request.text_or("exe", request.flag("game", false) ? "cs2.exe" : "notepad.exe");
    if (!exe.ok()) return exe;
    with_keyboard(request.desk(), [&](Desktop& keyboard) { return keyboard.open_app(*exe.value); });
    return reply(*exe.value);
}

Result<std::string> type_script(const Request& request) {
    if (request.desk().keyboard == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const Result<std::string> script = request.text("script");
    if (!script.ok()) return script;
    auto steps = parse_desk_script(*script.value);
    if (auto* error = std::get_if<ScriptError>(&steps)) return refuse("bad script: " + error->message);
    const std::string text = with_keyboard(request.desk(), [&](Desktop& keyboard) {
        play_desk_script(keyboard, std::get<std::vector<ScriptStep>>(steps));
        return keyboard.foreground_text();
    });
    return reply(text);
}

// Requests that read what the pages cannot see.
Result<std::string> window(const Request& request) {
    const Result<std::string> label = request.text("label");
    if (!label.ok()) return label;
    return reply(window_state(request, *label.value));
}

Result<std::string> state(const Request& request) {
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
    Result<std::string> read = files.read_file(settings_file_path(files));
    if (!read.ok()) return std::nullopt;
    return std::move(read.value);
}

Result<std::string> settings_file(const Request&) {
    const std::optional<std::string> text = settings_text();
    return text ? reply(*text) : reply(nullptr);
}

Result<std::string> read_settings(const Request&) {
    const std::optional<std::string> text = settings_text();
    if (!text) return reply(nullptr);
    Json parsed = Json::parse(*text, nullptr, false);
    return reply(parsed.is_discarded() ? Json(nullptr) : parsed);
}

Result<std::string> listening(const Request& request) {
    if (request.targets.pages == nullptr) return refuse("no pages are served");
    const Result<std::string> label = request.text("label");
    if (!label.ok()) return label;
    const Result<std::string> event = request.text("event");
    if (!event.ok()) return event;
    return reply(request.targets.pages->is_listening(*label.value, *event.value));
}

Result<std::string> launch_url(const Request& request) {
    if (request.targets.pages == nullptr) return refuse("no pages are served");
    const Result<std::string> label = request.text("label");
    if (!label.ok()) return label;
    const std::string url = request.targets.pages->launch_url(*label.value);
    if (url.empty()) return refuse("no window labelled " + *label.value);
    return reply(url);
}

// Requests that make the system misbehave.
Result<std::string> fail_settings_write(const Request& request) {
    if (request.desk().files == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    if (request.flag("on", true)) {
        request.desk().files->fail(FileOperation::WriteFile, std::string(ACCESS_DENIED_TEXT), SETTINGS_FILE_NAME);
    } else {
        request.desk().files->heal();
    }
    return reply(nullptr);
}

Result<std::string> poison_app_state(const Request&) {
    AppState& app_state = program_context().app_state;
    std::lock_guard hold(app_state.mutex);
    app_state.poisoned = true;
    return reply(nullptr);
}

// Every later clipboard open fails ({on: false} heals the clipboard).
Result<std::string> fail_clipboard(const Request& request) {
    if (request.desk().clipboard == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    if (request.flag("on", true)) {
        request.desk().clipboard->fail(ClipboardCall::Open);
    } else {
        request.desk().clipboard->heal();
    }
    return reply(nullptr);
}

// Every later registry call fails with the error code ({error: 0} heals it).
Result<std::string> fail_registry(const Request& request) {
    if (request.desk().registry == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const auto error = request.args.find("error");
    if (error == request.args.end() || !error->is_number_integer()) return request.bad_args("needs the error code");
    request.desk().registry->fail_with(error->get<long>());
    return reply(nullptr);
}

// The process's elevation, and what an elevated start answers (32 or below:
// the start failed with that code).
Result<std::string> elevation(const Request& request) {
    if (request.desk().process == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    if (request.args.contains("elevated")) request.desk().process->set_elevated(request.flag("elevated", false));
    const auto answer = request.args.find("startAnswer");
    if (answer != request.args.end()) {
        if (!answer->is_number_unsigned()) return request.bad_args("startAnswer must be a number");
        request.desk().process->answer_elevated_start(answer->get<std::uintptr_t>());
    }
    return reply(nullptr);
}

// The clipboard and files of the stand-in desktop.
Result<std::string> set_clipboard(const Request& request) {
    if (request.desk().clipboard == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const Result<std::string> text = request.text("text");
    if (!text.ok()) return text;
    request.desk().clipboard->hold_utf8_text(*text.value);
    return reply(nullptr);
}

Result<std::string> get_clipboard(const Request& request) {
    if (request.desk().clipboard == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const std::optional<std::u16string> held = request.desk().clipboard->held_text();
    return held ? reply(utf16_to_utf8(*held)) : reply(nullptr);
}

// The path of the file `name` in the stand-in user's documents folder, which
// is made when missing; or the refusal of a name that is not a bare file name.
Result<std::string> control_file_path(const Request& request) {
    const Result<std::string> name = request.text("name");
    if (!name.ok()) return name;
    if (name.value->empty() || name.value->find_first_of("\\/:") != std::string::npos) {
        return request.bad_args("a file name without folders is needed");
    }
    constexpr std::string_view DOCUMENTS = "C:\\Users\\standin\\Documents";
    request.desk().files->put_folder(DOCUMENTS);
    return Result<std::string>::success(std::string(DOCUMENTS) + "\\" + *name.value);
}

Result<std::string> file_path(const Request& request) {
    if (request.desk().files == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const Result<std::string> path = control_file_path(request);
    if (!path.ok()) return path;
    return reply(Json{{"path", *path.value}});
}

Result<std::string> write_file(const Request& request) {
    if (request.desk().files == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const Result<std::string> path = control_file_path(request);
    if (!path.ok()) return path;
    const Result<std::string> text = request.text("text");
    if (!text.ok()) return text;
    request.desk().files->put_file(*path.value, *text.value);
    return reply(Json{{"path", *path.value}});
}

Result<std::string> read_file(const Request& request) {
    if (request.desk().files == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    const Result<std::string> path = request.text("path");
    if (!path.ok()) return path;
    const std::optional<std::string> content = request.desk().files->file_content(*path.value);
    return content ? reply(*content) : reply(nullptr);
}

// The file dialogs' answers, one queue for both kinds, in the order asked.
Result<std::string> queue_dialog(const Request& request) {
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
        return request.bad_args("needs a path (text, or null to cancel) or fail (an error code)");
    }
    return reply(nullptr);
}

Result<std::string> dialogs_asked(const Request& request) {
    if (request.desk().dialogs == nullptr) return refuse(NOT_ON_THIS_DESKTOP);
    Json asked = Json::array();
    for (const StandinFileDialogs::Call& call : request.desk().dialogs->calls()) {
        asked.push_back(Json{{"kind", call.kind == FileDialogKind::open ? "open" : "save"},
                             {"filterType", call.filter == FileDialogFilter::json ? "json" : "text"}});
    }
    return reply(asked);
}

// What the pages sent to log_js, oldest first, left in the log for get_debug_logs.
Result<std::string> js_log(const Request&) {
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
Result<std::string> autostart(const Request&) {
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

Result<std::string> handle_control(ControlTargets& targets, std::string_view request, std::string_view args_json) {
    const auto found = handlers().find(request);
    if (found == handlers().end()) return refuse("unknown control request " + std::string(request));
    const Json args = args_json.empty() ? Json::object() : Json::parse(args_json, nullptr, false);
    if (args.is_discarded() || !args.is_object()) return refuse("the arguments must be a JSON object");
    return found->second(Request{targets, request, args});
}

ControlChannel control_channel(ControlDesk desk) {
    return [desk](const DesktopPorts& desktop, PageHost* pages, std::string_view request, std::string_view args_json) {
        ControlTargets targets{desktop, desk, pages};
        return handle_control(targets, request, args_json);
    };
}

}  // namespace quillon
