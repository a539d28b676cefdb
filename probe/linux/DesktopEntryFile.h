#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/health/AppCategory.h"

// The parts of a freedesktop desktop entry that name and place an app.
namespace lumetry::DesktopEntryFile {

struct Fields {
    std::string type;
    std::string name;  // in the language of `locale` where the entry has it
    std::string icon;
    std::string exec;
    std::string tryExec;
    std::string workingFolder;  // Path=
    std::string categories;
    bool hidden = false;
    bool noDisplay = false;
    bool autostartDisabled = false;  // X-GNOME-Autostart-enabled=false
};

// The keys of the [Desktop Entry] group, values unescaped; none when the text
// has no such group.
std::optional<Fields> parse(std::string_view text, std::string_view locale);
// The same of a file; none when it can't be read.
std::optional<Fields> read(const std::string& path, std::string_view locale);

// The desktop-file id a file's name gives: "org.gnome.Nautilus.desktop" is
// org.gnome.Nautilus; none for a name that is no desktop file's.
std::optional<std::string> idOfFile(std::string_view path);

// A value of type string with \s, \n, \t, \r and \\ turned into what they stand for.
std::string unescape(std::string_view value);
// The other way, for writing a value to a file.
std::string escape(std::string_view value);

// One argument of an Exec line: always in double quotes, with `"`, `` ` ``,
// `$` and `\` escaped and `%` doubled, so no path can change the command.
// The result is still to be escaped with escape() when written to a file.
std::string quoteArgument(std::string_view argument);

// The program of an Exec line (past "env NAME=value") and the arguments it
// passes besides the field codes (%f, %U, ...), "%%" in each read as "%";
// none for an empty or badly quoted line.
struct Command {
    std::string program;
    std::vector<std::string> arguments;
    // The folder it starts in, where the entry says (absolute); empty when unknown.
    std::string folder;
};
std::optional<Command> command(std::string_view exec);

// What an entry runs: its Exec command, started in its Path=. Where that
// command is "sh -c TEXT" (or bash, dash; other options beside -c, and the
// shell's $0, $1, ... after TEXT) and TEXT one plain command
// (ShellCommand::of), the command TEXT runs, in the folder its "cd" leads
// to; any other TEXT leaves the shell's own command, which names nothing.
std::optional<Command> launched(const Fields& entry);

// Our category for a Categories= list, where one of its names has one.
std::optional<AppCategory> category(std::string_view categories);

}  // namespace lumetry::DesktopEntryFile
