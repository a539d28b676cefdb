#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/health/AppCategory.h"

// The parts of a freedesktop desktop entry that name and place an app.
namespace lumetry::DesktopEntryFile {

struct Fields {
    std::string type;
    std::string name;  // in the language of `locale` where the entry has it
    std::string icon;
    std::string exec;
    std::string tryExec;
    std::string categories;
    bool hidden = false;
    bool noDisplay = false;
};

// The keys of the [Desktop Entry] group, values unescaped; none when the text
// has no such group.
std::optional<Fields> parse(std::string_view text, std::string_view locale);

// A value of type string with \s, \n, \t, \r and \\ turned into what they stand for.
std::string unescape(std::string_view value);

// The program of an Exec line (past "env NAME=value") and how many arguments
// it passes besides the field codes (%f, %U, ...); none for an empty or badly
// quoted line.
struct Command {
    std::string program;
    std::size_t arguments = 0;
};
std::optional<Command> command(std::string_view exec);

// Our category for a Categories= list, where one of its names has one.
std::optional<AppCategory> category(std::string_view categories);

}  // namespace lumetry::DesktopEntryFile
