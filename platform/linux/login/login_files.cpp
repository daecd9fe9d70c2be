#include "platform/linux/login/login_files.h"

#include <map>

#include <fmt/core.h>

namespace pavo {
namespace {

using Escapes = std::map<char, std::string_view>;

std::string quoted(std::string_view text, const Escapes& escapes) {
    std::string result = "\"";
    for (const char character : text) {
        const auto escape = escapes.find(character);
        result += escape != escapes.end() ? escape->second : std::string_view(&character, 1);
    }
    return result + '"';
}

/// Some readers of either file accept only a plain path as the program, however well it is escaped.
/// Any other is handed to the shell as data, never as a command.
bool needsShell(std::string_view program) {
    return program.find_first_of("\"'\\%=\n\r\t") != std::string_view::npos;
}

std::string commandLine(const std::string& program, const Escapes& escapes) {
    const auto path = quoted(program, escapes);
    if (!needsShell(program)) return path;
    return fmt::format("/bin/sh -c {} {}", quoted(R"(exec "$0")", escapes), path);
}

}  // namespace

std::string autostartEntry(const std::string& program) {
    // A backslash is read twice: as part of the value, and then as part of the command line.
    const Escapes escapes{{'"', R"(\\")"}, {'`', R"(\\`)"}, {'$', R"(\\$)"}, {'\\', R"(\\\\)"},
                          {'%', "%%"},     {'\n', R"(\n)"}, {'\r', R"(\r)"}, {'\t', R"(\t)"}};
    return fmt::format(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Pavoline\n"
        "Exec={}\n",
        commandLine(program, escapes));
}

std::string systemdUnit(const LaunchAgent& agent) {
    // The colon before the command turns the expansion of variables off. The service manager
    // reaches its login target before the desktop has told it of the display, if it ever does;
    // until then the program cannot start, and one that restarts after a crash tries again for a
    // few minutes.
    const Escapes escapes{
        {'"', R"(\")"}, {'\\', R"(\\)"}, {'%', "%%"}, {'\n', R"(\n)"}, {'\r', R"(\r)"}};
    return fmt::format(
        "[Unit]\n"
        "Description=Pavoline\n"
        "PartOf={session}\n"
        "After={session}\n"
        "StartLimitIntervalSec=180\n"
        "StartLimitBurst=30\n"
        "\n"
        "[Service]\n"
        "ExecStart=:{command}\n"
        "Restart={restart}\n"
        "RestartSec=5\n"
        "Slice={slice}\n"
        "\n"
        "[Install]\n"
        "WantedBy={login}\n",
        fmt::arg("session", sessionTarget), fmt::arg("login", loginTarget),
        fmt::arg("command", commandLine(agent.program, escapes)),
        fmt::arg("restart", agent.restartsAfterCrash ? "on-failure" : "no"),
        fmt::arg("slice", agent.isInteractive ? "app.slice" : "background.slice"));
}

}  // namespace pavo
