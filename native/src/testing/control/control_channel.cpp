/*
 * Answers named control requests by looking each name up in a fixed table of handlers and running
 * the one found with the JSON arguments. handle_control parses the arguments and wraps them, with
 * the targets, in a Request that handlers read arguments through. The first argument a handler
 * cannot use is recorded as the refusal, so a handler reads everything it needs, checks ok() once
 * and returns failure(). When a ControlDesk part is present, handlers act on it. Otherwise some
 * fall back to the program's own tray, window and shell functions through DesktopPorts, and others
 * refuse with NOT_ON_THIS_DESKTOP. control_channel binds one ControlDesk into a callable that
 * builds fresh targets for each call.
 */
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
#include "commands/commands.h"
#include "settings/settings_store.h"
#include "text/utf.h"
#include "app/program_context.h"
#include "app/debug_log.h"
#include "app/osd.h"

namespace quillon {

namespace {

using Json = nlohmann::json;

// The answer of every handler whose ControlDesk part is null, so a scripting request fails plainly
// on a desktop built without that part.
constexpr const char* NOT_ON_THIS_DESKTOP = "not on this desktop: the request scripts the stand-in desktop";

// A request and what its handler made of the arguments so far (the first
// argument it cannot use makes the refusal, "NAME: why").
struct Request : ArgumentReader {
    // A reference, not a copy: handlers act on the very targets that handle_control was given.
    ControlTargets& targets;
    // A view of the name passed to handle_control, used as the prefix of refusals; it is valid
    // only for the duration of that call.
    std::string_view name;

    Request(ControlTargets& targets, std::string_view name, const Json& args)
        : ArgumentReader(args), targets(targets), name(name) {}

    // The program's own ports, which handlers use when the matching ControlDesk part is null.
    DesktopPorts desktop() const { return targets.desktop; }
    const ControlDesk& desk() const { return targets.desk; }

    // Records the refusal of arguments this request cannot use, unless an
    // earlier one is recorded already.
    void fail(std::string_view why) {
        // Only the first refusal survives: with {"id": 3}, the message stays "tray-menu: needs the
        // text id" whatever is refused afterwards.
        if (ok()) refuse(std::string(name) + ": " + std::string(why));
    }

    // The text argument; empty after recording the refusal of its absence.
    std::string text(const char* key) {
        const Json* value = member(key);
        // A present key whose value is a number, null or object is refused just like an absent
        // key.
        if (value == nullptr || !value->is_string()) {
            fail(std::string("needs the text ") + key);
            return {};
        }
        return value->get<std::string>();
    }
    // The text argument, or `otherwise` when the key is absent.
    std::string text_or(const char* key, const char* otherwise) {
        // Once a refusal is recorded, the default is not even produced, so later arguments cannot
        // change the answer.
        if (!ok()) return {};
        // A present key goes through text(), so a non-string value is refused rather than replaced
        // by the default.
        return all().contains(key) ? text(key) : std::string(otherwise);
    }
    bool flag(const char* key, bool otherwise) const {
        // A present but non-boolean value, such as "yes", yields the default rather than a
        // refusal.
        const auto found = all().find(key);
        return found != all().end() && found->is_boolean() ? found->get<bool>() : otherwise;
    }
};

// Runs `work` with the keyboard desktop, which the typing pad may be using.
template <class Work>
auto with_keyboard(const ControlDesk& desk, Work work) {
    // Starts empty: when no keyboard_lock is configured, nothing is held and the work runs
    // unguarded.
    std::unique_lock<std::mutex> hold;
    if (desk.keyboard_lock != nullptr) hold = std::unique_lock(*desk.keyboard_lock);
    // Callers check desk.keyboard for null first; the lock, if taken, stays held until work
    // returns and is released when hold leaves scope.
    return work(*desk.keyboard);
}

// Names a tray picture by comparing it with the loaded tray icons and then with the default window
// picture; when the icons cannot be loaded, only "default" or "other" can result.
std::string tray_picture_name(const std::optional<Picture>& picture) {
    if (!picture) return "none";
    const std::optional<TrayPictures>& pictures = load_tray_icons();
    if (pictures && *picture == pictures->vietnamese) return "vietnamese";
    if (pictures && *picture == pictures->english) return "english";
    if (*picture == default_window_picture()) return "default";
    return "other";
}

// Without the desktop app part, only visibility is known, read from the shell. With it, an unknown
// label gives JSON null, and a window without a position reports position as null.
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

// Called only when the desktop app part exists, which state checks; a tray icon without a menu
// yields null for the whole tray.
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

// The tray event the arguments describe; a default one after recording the
// refusal of a kind or button there is no such event for.
TrayIconEvent tray_click(Request& request) {
    // Function-local static tables, built on first use; lookups are exact, so "Left" is refused.
    static const std::map<std::string, TrayButton> BUTTONS = {
        {"left", TrayButton::left}, {"right", TrayButton::right}, {"middle", TrayButton::middle}};
    static const std::map<std::string, TrayIconEvent::Kind> KINDS = {
        {"click", TrayIconEvent::Kind::click},
        {"double-click", TrayIconEvent::Kind::double_click},
        {"enter", TrayIconEvent::Kind::enter},
        {"move", TrayIconEvent::Kind::move},
        {"leave", TrayIconEvent::Kind::leave}};
    // Both defaults together make a plain left click when the arguments are {}.
    const std::string kind = request.text_or("kind", "click");
    const std::string button = request.text_or("button", "left");
    TrayIconEvent event;
    // released is read before the lookups and defaults to true. A bad kind or button still returns
    // this partly filled event, which callers drop because ok() is then false.
    event.released = request.flag("released", true);
    const auto found_kind = KINDS.find(kind);
    if (found_kind == KINDS.end()) {
        request.fail("unknown tray event kind " + kind);
        return event;
    }
    const auto found_button = BUTTONS.find(button);
    if (found_button == BUTTONS.end()) {
        request.fail("unknown mouse button " + button);
        return event;
    }
    event.kind = found_kind->second;
    event.button = found_button->second;
    return event;
}

using Handler = std::function<Result<std::string>(Request&)>;

// Requests that act as the person at the desk or the system would.
Result<std::string> press_hotkey(const Request&) { return reply_value(toggle_keyboard_language()); }

Result<std::string> tray_menu(Request& request) {
    const std::string id = request.text("id");
    if (!request.ok()) return request.failure();
    // With the desktop app part, the item is delivered as the tray would deliver it; otherwise the
    // program's own tray handler runs directly on its ports.
    if (request.desk().desktop != nullptr) {
        request.desk().desktop->deliver_tray_menu_item(id);
    } else {
        on_tray_menu_event(request.desktop(), id);
    }
    return reply_value(nullptr);
}

Result<std::string> tray_icon(Request& request) {
    const TrayIconEvent event = tray_click(request);
    if (!request.ok()) return request.failure();
    if (request.desk().desktop != nullptr) {
        request.desk().desktop->deliver_tray_icon_event(event);
    } else {
        on_tray_icon_event(request.desktop(), event);
    }
    return reply_value(nullptr);
}

Result<std::string> close_window(Request& request) {
    const std::string label = request.text("label");
    if (!request.ok()) return request.failure();
    // Either path answers null; the outcome of the direct close is ignored.
    if (request.desk().desktop != nullptr) {
        request.desk().desktop->deliver_close_request(label);
    } else {
        (void)close_as_requested(request.desktop(), label);
    }
    return reply_value(nullptr);
}

Result<std::string> show_window(Request& request) {
    const std::string label = request.text("label");
    if (!request.ok()) return request.failure();
    const Outcome shown = request.desktop().shell.show_window(label);
    // A failed show returns its error; focusing afterwards is attempted, but its outcome does not
    // change the answer.
    if (!shown.ok()) return reply_error(shown.error);
    (void)request.desktop().shell.focus_window(label);
    return reply_value(nullptr);
}

Result<std::string> foreground(Request& request) {
    if (request.desk().keyboard == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    // An explicit exe wins over the game flag; the flag only chooses which default name is used.
    // The reply is the exe name that was opened.
    const std::string exe = request.text_or("exe", request.flag("game", false) ? "cs2.exe" : "notepad.exe");
    if (!request.ok()) return request.failure();
    // open_app makes the new window the foreground one, so later typing lands in it.
    with_keyboard(request.desk(), [&](Desktop& keyboard) { return keyboard.open_app(exe); });
    return reply_value(exe);
}

Result<std::string> type_script(Request& request) {
    if (request.desk().keyboard == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    const std::string script = request.text("script");
    if (!request.ok()) return request.failure();
    auto steps = parse_desk_script(script);
    // A script that does not parse is refused before the keyboard lock is taken, so nothing is
    // typed.
    if (auto* error = std::get_if<ScriptError>(&steps)) return reply_error("bad script: " + error->message);
    // Playing the steps and reading the foreground text happen under one hold of the lock, so no
    // other user of the keyboard desktop runs in between.
    const std::string text = with_keyboard(request.desk(), [&](Desktop& keyboard) {
        play_desk_script(keyboard, std::get<std::vector<ScriptStep>>(steps));
        return keyboard.foreground_text();
    });
    return reply_value(text);
}

// Requests that read what the pages cannot see.
Result<std::string> window(Request& request) {
    const std::string label = request.text("label");
    if (!request.ok()) return request.failure();
    return reply_value(window_state(request, label));
}

// Always reports both the main and the OSD window. tray and osdTheme are null when the desktop app
// part is absent; vietnamese comes from the current mode either way.
Result<std::string> state(const Request& request) {
    Json windows = Json::object();
    for (std::string_view label : {MAIN_WINDOW_LABEL, OSD_WINDOW_LABEL})
        windows[std::string(label)] = window_state(request, label);
    StandinDesktopApp* standin = request.desk().desktop;
    Json tray = standin != nullptr ? tray_state(request) : Json(nullptr);
    Json osd_theme = standin != nullptr ? Json(standin->osd_theme_dark() ? "dark" : "light") : Json(nullptr);
    return reply_value(
        Json{{"windows", windows}, {"tray", tray}, {"osdTheme", osd_theme}, {"vietnamese", current_vietnamese_mode()}});
}

// The settings file's text, or nothing when it cannot be read.
std::optional<std::string> settings_text() {
    // Reads through the program-wide ports, not the request's targets, so it sees the file the
    // program itself would read.
    FileSystem& files = *ports().files;
    Result<std::string> read = files.read_file(settings_file_path(files));
    if (!read.ok()) return std::nullopt;
    return std::move(read.value);
}

Result<std::string> settings_file(const Request&) {
    const std::optional<std::string> text = settings_text();
    // An unreadable or missing file answers null rather than an error.
    return text ? reply_value(*text) : reply_value(nullptr);
}

Result<std::string> read_settings(const Request&) {
    const std::optional<std::string> text = settings_text();
    if (!text) return reply_value(nullptr);
    // Parses without exceptions: text that is not JSON is answered as null rather than refused.
    Json parsed = Json::parse(*text, nullptr, false);
    return reply_value(parsed.is_discarded() ? Json(nullptr) : parsed);
}

Result<std::string> listening(Request& request) {
    if (request.targets.pages == nullptr) return reply_error("no pages are served");
    // Both texts are read before ok() is checked, so when both are missing the refusal names
    // label.
    const std::string label = request.text("label");
    const std::string event = request.text("event");
    if (!request.ok()) return request.failure();
    return reply_value(request.targets.pages->is_listening(label, event));
}

Result<std::string> launch_url(Request& request) {
    if (request.targets.pages == nullptr) return reply_error("no pages are served");
    const std::string label = request.text("label");
    if (!request.ok()) return request.failure();
    const std::string url = request.targets.pages->launch_url(label);
    // An empty URL is how the page host reports a label it does not know.
    if (url.empty()) return reply_error("no window labelled " + label);
    return reply_value(url);
}

// Requests that make the system misbehave.
Result<std::string> fail_settings_write(const Request& request) {
    if (request.desk().files == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    // on defaults to true, so {} turns the failure on. This asks the file system to fail WriteFile
    // with ACCESS_DENIED_TEXT for SETTINGS_FILE_NAME.
    if (request.flag("on", true)) {
        request.desk().files->fail(FileOperation::WriteFile, std::string(ACCESS_DENIED_TEXT), SETTINGS_FILE_NAME);
    } else {
        request.desk().files->heal();
    }
    return reply_value(nullptr);
}

Result<std::string> poison_app_state(const Request&) {
    AppState& app_state = program_context().app_state;
    // The flag is written under app_state.mutex, so it is not written while another thread holds
    // that mutex.
    std::lock_guard hold(app_state.mutex);
    app_state.poisoned = true;
    return reply_value(nullptr);
}

// Every later clipboard open fails ({on: false} heals the clipboard).
Result<std::string> fail_clipboard(const Request& request) {
    if (request.desk().clipboard == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    if (request.flag("on", true)) {
        // Open is appended to the clipboard's failure list; calling this twice appends it twice,
        // and heal clears both.
        request.desk().clipboard->fail(ClipboardCall::Open);
    } else {
        request.desk().clipboard->heal();
    }
    return reply_value(nullptr);
}

// Every later registry call fails with the error code ({error: 0} heals it).
Result<std::string> fail_registry(Request& request) {
    if (request.desk().registry == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    const auto error = request.all().find("error");
    // Floats and strings are refused; a JSON 1.0 is not an integer here.
    if (error == request.all().end() || !error->is_number_integer()) {
        request.fail("needs the error code");
        return request.failure();
    }
    request.desk().registry->fail_with(error->get<long>());
    return reply_value(nullptr);
}

// The process's elevation, and what an elevated start answers (32 or below:
// the start failed with that code).
Result<std::string> elevation(Request& request) {
    if (request.desk().process == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    // A present elevated key that is not a boolean sets false, since flag falls back to its
    // default.
    if (request.all().contains("elevated")) request.desk().process->set_elevated(request.flag("elevated", false));
    const auto answer = request.all().find("startAnswer");
    if (answer != request.all().end()) {
        // Negative numbers and floats are refused, for example -1 or 2.5; an elevated value given
        // in the same request has already been applied by then.
        if (!answer->is_number_unsigned()) {
            request.fail("startAnswer must be a number");
            return request.failure();
        }
        request.desk().process->answer_elevated_start(answer->get<std::uintptr_t>());
    }
    return reply_value(nullptr);
}

// The clipboard and files of the stand-in desktop.
Result<std::string> set_clipboard(Request& request) {
    if (request.desk().clipboard == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    const std::string text = request.text("text");
    if (!request.ok()) return request.failure();
    request.desk().clipboard->hold_utf8_text(text);
    return reply_value(nullptr);
}

Result<std::string> get_clipboard(const Request& request) {
    if (request.desk().clipboard == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    const std::optional<std::u16string> held = request.desk().clipboard->held_text();
    // The clipboard holds UTF-16, which is converted to UTF-8 for the reply; the reply is null
    // when no Unicode text is held.
    return held ? reply_value(utf16_to_utf8(*held)) : reply_value(nullptr);
}

// The path of the file `name` in the stand-in user's documents folder, which
// is made when missing; empty after recording the refusal of a name that is
// not a bare file name.
std::string control_file_path(Request& request) {
    const std::string name = request.text("name");
    if (!request.ok()) return {};
    // Refuses an empty name and any name containing a backslash, a slash or a colon, such as "a\b"
    // or "C:x".
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos) {
        request.fail("a file name without folders is needed");
        return {};
    }
    constexpr std::string_view DOCUMENTS = "C:\\Users\\standin\\Documents";
    // Callers check desk().files for null before calling this.
    request.desk().files->put_folder(DOCUMENTS);
    // For the name notes.txt, the answer is C:\Users\standin\Documents\notes.txt.
    return std::string(DOCUMENTS) + "\\" + name;
}

Result<std::string> file_path(Request& request) {
    if (request.desk().files == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    const std::string path = control_file_path(request);
    if (!request.ok()) return request.failure();
    return reply_value(Json{{"path", path}});
}

Result<std::string> write_file(Request& request) {
    if (request.desk().files == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    const std::string path = control_file_path(request);
    // Both the path and the text are read before ok() is checked. When the name is bad, a missing
    // text adds no second refusal, and put_file is never reached.
    const std::string text = request.text("text");
    if (!request.ok()) return request.failure();
    request.desk().files->put_file(path, text);
    return reply_value(Json{{"path", path}});
}

Result<std::string> read_file(Request& request) {
    if (request.desk().files == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    const std::string path = request.text("path");
    if (!request.ok()) return request.failure();
    const std::optional<std::string> content = request.desk().files->file_content(path);
    // A file that does not exist answers null.
    return content ? reply_value(*content) : reply_value(nullptr);
}

// The file dialogs' answers, one queue for both kinds, in the order asked.
Result<std::string> queue_dialog(Request& request) {
    StandinFileDialogs* dialogs = request.desk().dialogs;
    if (dialogs == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    const auto path = request.all().find("path");
    const auto fail = request.all().find("fail");
    // A fail code takes precedence over a path. A string path queues that path, and an absent or
    // null path queues a cancel. Anything else, such as a numeric path, is refused. Each accepted
    // call queues exactly one answer.
    if (fail != request.all().end() && fail->is_number_unsigned()) {
        dialogs->answer_failure(fail->get<std::uint32_t>());
    } else if (path != request.all().end() && path->is_string()) {
        dialogs->answer_path(path->get<std::string>());
    } else if (path == request.all().end() || path->is_null()) {
        dialogs->answer_cancel();
    } else {
        request.fail("needs a path (text, or null to cancel) or fail (an error code)");
        return request.failure();
    }
    return reply_value(nullptr);
}

Result<std::string> dialogs_asked(const Request& request) {
    if (request.desk().dialogs == nullptr) return reply_error(NOT_ON_THIS_DESKTOP);
    Json asked = Json::array();
    for (const StandinFileDialogs::Call& call : request.desk().dialogs->calls()) {
        // Each recorded call maps its kind to open or save and its filter to json or text, in the
        // order the dialogs recorded them.
        asked.push_back(Json{{"kind", call.kind == FileDialogKind::open ? "open" : "save"},
                             {"filterType", call.filter == FileDialogFilter::json ? "json" : "text"}});
    }
    return reply_value(asked);
}

// What the pages sent to log_js, oldest first, left in the log for get_debug_logs.
Result<std::string> js_log(const Request&) {
    constexpr std::string_view JS_TAG = "[JS] ";
    DebugLog& log = program_context().log;
    Json texts = Json::array();
    // Held for the whole scan, so nothing can be appended to the buffer while it is being
    // iterated.
    std::lock_guard hold(log.buffer_mutex);
    for (const std::string& line : log.buffer) {
        // The tag is stripped: "[JS] hi" is reported as "hi".
        if (line.starts_with(JS_TAG)) texts.push_back(line.substr(JS_TAG.size()));
    }
    return reply_value(texts);
}

// The autostart value under the current user's Run key, or null.
Result<std::string> autostart(const Request&) {
    RegistryPort& registry = *ports().registry;
    RegistryKey key = 0;
    // A Run key that cannot be opened answers null.
    if (registry.open_user_key(RUN_KEY, false, key) != REGISTRY_OK) {
        return reply_value(nullptr);
    }
    // Room for 1024 UTF-16 units, so size starts at 2048 bytes; it comes back as the number of
    // bytes written, terminator included.
    std::u16string buffer(1024, u'\0');
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size() * sizeof(char16_t));
    const long read = registry.get_text_value(key, u"", AUTOSTART_VALUE, buffer, size);
    // The key is closed before the result is checked, so it is released on both paths.
    registry.close_key(key);
    // Fewer than two bytes means not even a terminator was returned, so there is no text.
    if (read != REGISTRY_OK || size < sizeof(char16_t)) return reply_value(nullptr);
    // Drops the terminator: a value "ab" comes back as 6 bytes, which is 3 units, resized to 2.
    buffer.resize(size / sizeof(char16_t) - 1);
    return reply_value(utf16_to_utf8(buffer));
}

// Built once; the std::less<> comparator lets find take the string_view request without building a
// std::string.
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
    // Unknown names are refused before the arguments are parsed, so a bad name sent with bad JSON
    // reports the name.
    if (found == handlers().end()) return reply_error("unknown control request " + std::string(request));
    // Empty argument text means {}; parsing with exceptions off returns a discarded value for
    // malformed text.
    const Json args = args_json.empty() ? Json::object() : Json::parse(args_json, nullptr, false);
    // Valid JSON that is not an object, such as [] or 3, is refused as well, since handlers look
    // members up by key.
    if (args.is_discarded() || !args.is_object()) return reply_error("the arguments must be a JSON object");
    Request reading{targets, request, args};
    return found->second(reading);
}

ControlChannel control_channel(ControlDesk desk) {
    // desk is copied into the closure, but the pointers it holds still name the same parts, which
    // must outlive the channel.
    return [desk](const DesktopPorts& desktop, PageHost* pages, std::string_view request, std::string_view args_json) {
        ControlTargets targets{desktop, desk, pages};
        return handle_control(targets, request, args_json);
    };
}

}  // namespace quillon
