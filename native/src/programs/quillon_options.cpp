/*
 * Turns quillon's command line into either a QuillonOptions record or a QuillonUsageError, and
 * supplies the matching usage text. parse_quillon_options starts from the record's defaults and
 * takes the environment's secret first. It then walks the arguments left to right: bare flags set
 * booleans, and each option that takes a value consumes the next argument. The first bad argument
 * ends the parse with its message, and the partly filled record is then dropped.
 */
#include "programs/quillon_options.h"

#include <charconv>

namespace quillon {

std::string quillon_usage() {
    // The options listed here and the ones parse_quillon_options accepts are kept separately, so a
    // new option needs a line in both places.
    return "usage: quillon [--background] [--page-port N] [--control-secret S] [--settings FILE]\n"
           "               [--instance-lock PATH] [--no-browser] [--browser EXE] [--app EXE]\n"
           "               [--script SCRIPT]\n"
           "The input method on a stand-in desktop: the settings page is served on 127.0.0.1\n"
           "and opened in Chromium; the terminal is the typing pad (Ctrl+O shows the settings\n"
           "window again, Ctrl+Q quits). SIGTERM and SIGINT quit as Ctrl+Q does.\n"
           "  --background          start in the tray: no settings page until Ctrl+O\n"
           "  --page-port N         the pages' port (0: any free port)\n"
           "  --control-secret S    open the control channel for tests with this secret\n"
           "                        (or set QUILLON_CONTROL_SECRET); the files, clipboard,\n"
           "                        dialogs and elevation are then the stand-in desktop's\n"
           "  --settings FILE       the settings.json to read and save (default:\n"
           "                        $XDG_CONFIG_HOME/quillon/settings.json, or\n"
           "                        ~/.config/quillon/settings.json)\n"
           "  --instance-lock PATH  the lock file that keeps to one instance\n"
           "  --no-browser          print the page's address but open no browser\n"
           "  --browser EXE         the Chromium to open the page in (default: chromium)\n"
           "  --app EXE             the program in front at the start (default notepad.exe)\n"
           "  --script SCRIPT       type SCRIPT (as quillon-desk does) instead of the pad,\n"
           "                        print the window's text and go on running\n";
}

std::variant<QuillonOptions, QuillonUsageError> parse_quillon_options(const std::vector<std::string>& args,
                                                                      const char* secret_variable) {
    QuillonOptions options;
    // Taken before the loop so that a later --control-secret overwrites it. A variable that is set
    // but empty leaves the secret empty, which the header reads as no control channel.
    if (secret_variable != nullptr) options.control_secret = secret_variable;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--background") {
            options.background = true;
        } else if (arg == "--no-browser") {
            options.no_browser = true;
        } else if (arg == "--help" || arg == "-h") {
            // Help does not stop the loop: later arguments are still checked, so "--help --bogus"
            // still ends in an unknown-argument error.
            options.help = true;
        } else if (arg == "--page-port" || arg == "--control-secret" || arg == "--settings" ||
                   arg == "--instance-lock" || arg == "--app" || arg == "--script" || arg == "--browser") {
            // A value option given as the last argument has nothing to take: "--app" alone gives
            // "--app needs a value".
            if (i + 1 >= args.size()) return QuillonUsageError{arg + " needs a value"};
            // Moves i past the value, so the value is never read as an option itself; "--app
            // --background" sets app to "--background".
            const std::string& value = args[++i];
            if (value.empty()) return QuillonUsageError{arg + " needs a non-empty value"};
            if (arg == "--page-port") {
                unsigned port = 0;
                const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
                // from_chars must consume the whole text and the number must fit 16 bits. "8080"
                // passes, "80x" fails on end, "-1" fails because unsigned parsing reads no sign,
                // and "70000" fails the bound. 0 is accepted.
                if (error != std::errc() || end != value.data() + value.size() || port > 65535) {
                    return QuillonUsageError{"--page-port needs a port number from 0 to 65535, not " + value};
                }
                options.page_port = static_cast<std::uint16_t>(port);
            } else if (arg == "--control-secret") {
                options.control_secret = value;
            } else if (arg == "--settings") {
                options.settings_file = value;
            } else if (arg == "--instance-lock") {
                options.instance_lock = value;
            } else if (arg == "--browser") {
                options.browser = value;
            } else if (arg == "--app") {
                options.app = value;
            } else {
                options.script = value;
            }
        } else {
            // Anything else ends the parse here, including a value whose option is missing.
            return QuillonUsageError{"unknown argument " + arg};
        }
    }
    return options;
}

}  // namespace quillon
