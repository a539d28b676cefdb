#include "core/health/ShellCommand.h"

#include <algorithm>
#include <iterator>

namespace lumetry::ShellCommand {
namespace {

// Outside quotes, each of these has the shell expand, redirect, run apart or
// read as grammar what follows. "&" counts only as "&&".
constexpr std::string_view specials = "$`;|<>()*?[{}#~!\n";

// A word as the shell passes it on, or the operator "&&".
struct Token {
    std::string word;
    bool both = false;
};

// The text's words with their quotes and backslashes undone, as POSIX shells
// undo them; none where a character outside the forms read would be taken as
// more than itself.
std::optional<std::vector<Token>> tokens(std::string_view s)
{
    std::vector<Token> out;
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i == s.size()) return out;
        if (s[i] == '&') {
            if (i + 1 == s.size() || s[i + 1] != '&') return std::nullopt;
            out.push_back({.both = true});
            i += 2;
            continue;
        }
        std::string word;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '&') {
            const char c = s[i++];
            if (c == '\'') {
                const std::size_t close = s.find('\'', i);
                if (close == std::string_view::npos) return std::nullopt;
                word.append(s.substr(i, close - i));
                i = close + 1;
            } else if (c == '"') {
                bool closed = false;
                while (i < s.size() && !closed) {
                    const char d = s[i++];
                    if (d == '"') {
                        closed = true;
                    } else if (d == '$' || d == '`') {
                        return std::nullopt;
                    } else if (d == '\\' && i < s.size() && std::string_view("$`\"\\\n").find(s[i]) != s.npos) {
                        // Only before these does a backslash inside double quotes stand for the next character.
                        if (s[i] == '\n') return std::nullopt;
                        word += s[i++];
                    } else {
                        word += d;
                    }
                }
                if (!closed) return std::nullopt;
            } else if (c == '\\') {
                if (i == s.size() || s[i] == '\n') return std::nullopt;
                word += s[i++];
            } else if (specials.find(c) != std::string_view::npos) {
                return std::nullopt;
            } else {
                word += c;
            }
        }
        out.push_back({.word = std::move(word)});
    }
}

// Words the shell reads as grammar, and commands it runs itself: whatever
// they run is not a program of that name.
bool shellsOwn(std::string_view word)
{
    static constexpr std::string_view own[] = {
        "!",     "[[",      "]]",       "case",     "coproc", "do",    "done",    "elif",  "else",
        "esac",  "fi",      "for",      "function", "if",     "in",    "select",  "then",  "time",
        "until", "while",   ".",        ":",        "[",      "alias", "bg",      "break", "builtin",
        "cd",    "command", "continue", "declare",  "echo",   "eval",  "exec",    "exit",  "export",
        "false", "fg",      "getopts",  "hash",     "jobs",   "kill",  "let",     "local", "printf",
        "pwd",   "read",    "readonly", "return",   "set",    "shift", "source",  "test",  "times",
        "trap",  "true",    "type",     "typeset",  "ulimit", "umask", "unalias", "unset", "wait"};
    return std::find(std::begin(own), std::end(own), word) != std::end(own);
}

}  // namespace

std::optional<Run> of(std::string_view text)
{
    const auto read = tokens(text);
    if (!read) return std::nullopt;
    const std::vector<Token>& t = *read;
    const auto is = [&](std::size_t at, std::string_view word) {
        return at < t.size() && !t[at].both && t[at].word == word;
    };
    Run run;
    std::size_t at = 0;
    if (is(0, "cd")) {
        if (t.size() < 3 || t[1].both || !t[2].both) return std::nullopt;
        run.folder = t[1].word;
        // "cd -" goes back where the shell was; "-P" and the like are options.
        if (run.folder.empty() || run.folder.starts_with('-')) return std::nullopt;
        at = 3;
    }
    if (is(at, "exec")) ++at;
    for (; at < t.size(); ++at) {
        if (t[at].both) return std::nullopt;
        run.words.push_back(t[at].word);
    }
    if (run.words.empty()) return std::nullopt;
    // An option is exec's own; NAME=value sets a variable for what follows.
    const std::string& program = run.words.front();
    if (program.empty() || program.starts_with('-') || program.find('=') != std::string::npos || shellsOwn(program))
        return std::nullopt;
    return run;
}

}  // namespace lumetry::ShellCommand
