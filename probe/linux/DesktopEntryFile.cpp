/*
 * Turns the text of a desktop entry into the fields that name an app and the command it runs, and
 * prepares values for being written back. Two layers of quoting lie over a command: parse undoes
 * the backslash escapes of the value, and only then does execWords undo the quotes between words,
 * so writing goes the other way, quoteArgument before escape. From the words, commandOf picks the
 * program, and launched uses it a second time on the text a shell is given. The functions share no
 * state, and only read goes to a file.
 */
#include "probe/linux/DesktopEntryFile.h"

#include <array>
#include <utility>
#include <vector>

#include "core/base/PathParts.h"
#include "core/health/InterpreterScript.h"
#include "core/health/ShellCommand.h"
#include "probe/FileSource.h"

namespace lumetry::DesktopEntryFile {
namespace {

// A carriage return is dropped at the end only, so lines ending in CR LF read like those ending in
// LF. The result is a view into the caller's text and lives no longer than that.
std::string_view trimmedEntryText(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "de_DE.UTF-8@euro" gives the keys Name[de_DE@euro], Name[de_DE],
// Name[de@euro] and Name[de], most fitting first.
std::vector<std::string> localisedKeys(std::string_view locale)
{
    // The modifier is cut off before the encoding because it stands after it: cutting
    // "de_DE.UTF-8@euro" at the dot first would lose "@euro" too.
    std::string_view modifier;
    if (const auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    locale = locale.substr(0, locale.find('.'));
    std::string_view lang = locale, country;
    if (const auto under = locale.find('_'); under != std::string_view::npos) {
        lang = locale.substr(0, under);
        country = locale.substr(under + 1);
    }
    std::vector<std::string> keys;
    // These locales ask for no translation. With no keys to match, parse keeps the plain Name.
    if (lang.empty() || lang == "C" || lang == "POSIX") return keys;
    const auto key = [](std::string_view l, std::string_view c, std::string_view m) {
        std::string k = "Name[";
        k.append(l);
        if (!c.empty()) k.append("_").append(c);
        if (!m.empty()) k.append("@").append(m);
        return k + "]";
    };
    // The order is the ranking parse relies on when it picks a name. "sr@latin" has no country, so
    // it gives just Name[sr@latin] and Name[sr].
    if (!country.empty() && !modifier.empty()) keys.push_back(key(lang, country, modifier));
    if (!country.empty()) keys.push_back(key(lang, country, {}));
    if (!modifier.empty()) keys.push_back(key(lang, {}, modifier));
    keys.push_back(key(lang, {}, {}));
    return keys;
}

// Only a word that is nothing but the code counts. In "--file=%f" the code is part of an argument,
// which is kept as written.
bool isFieldCode(std::string_view word)
{
    return word.size() == 2 && word[0] == '%' &&
           std::string_view("fFuUickdDnNvm").find(word[1]) != std::string_view::npos;
}

// "%%" stands for a percent sign.
std::string percentsUndone(std::string word)
{
    // The search goes on behind the percent sign that was kept, so "%%%%" becomes "%%" and does
    // not shrink further to "%".
    for (std::size_t at = word.find("%%"); at != std::string::npos; at = word.find("%%", at + 1)) word.erase(at, 1);
    return word;
}

// The words of an Exec line, their quotes undone: in double quotes a
// backslash stands for the `"`, `` ` ``, `$` or `\` after it and is kept
// before anything else; a word in single quotes, as launchers read them
// too, is taken as written. None when a quote is left open.
std::optional<std::vector<std::string>> execWords(std::string_view exec)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
        // Blanks at the end of the line would otherwise add an empty word. An empty word that was
        // quoted, as "", is still passed on.
        if (i == exec.size()) break;
        std::string word;
        if (exec[i] == '"') {
            ++i;
            bool closed = false;
            while (i < exec.size()) {
                const char ch = exec[i++];
                if (ch == '"') {
                    closed = true;
                    break;
                }
                // Before any other character the backslash falls through and is kept as text: \$
                // gives $, while \n stays two characters.
                if (ch == '\\' && i < exec.size() &&
                    std::string_view("\"`$\\").find(exec[i]) != std::string_view::npos) {
                    word += exec[i++];
                    continue;
                }
                word += ch;
            }
            if (!closed) return std::nullopt;
        } else if (exec[i] == '\'') {
            const std::size_t close = exec.find('\'', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            word = exec.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') word += exec[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The program of a command's words, past "env NAME=value" and env's
// options, and the arguments it passes besides field codes; with
// `percents`, "%%" in each read as "%".
std::optional<Command> commandOf(const std::vector<std::string>& words, bool percents)
{
    Command c;
    // Until the program is found, words are skipped as env's own; afterwards the same words are
    // arguments. "/usr/bin/env LANG=C viewer A=1 %U" gives the program viewer with the one
    // argument A=1.
    bool first = true, afterEnv = false;
    for (const std::string& word : words) {
        if (first) {
            // "env NAME=value program": the program is what env runs.
            const bool env = word == "env" || word.ends_with("/env");
            if (env || (afterEnv && (word.find('=') != std::string::npos || word.starts_with('-')))) {
                afterEnv = true;
                continue;
            }
            c.program = percents ? percentsUndone(word) : word;
            first = false;
        } else if (!isFieldCode(word)) {
            // The field code test sees the word before its percent signs are undone. "%%f" is an
            // argument that reads "%f"; undone first, it would be taken for a code and dropped.
            c.arguments.push_back(percents ? percentsUndone(word) : word);
        }
    }
    // Reached with no words, with env and nothing to run, or with a quoted empty word in the
    // program's place.
    if (c.program.empty()) return std::nullopt;
    return c;
}

}  // namespace

std::string unescape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Pairs are taken from left to right, so two backslashes and an n give a backslash and an
        // n, not a line break. A lone backslash at the end is kept.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (const char next = value[++i]) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            // An unknown pair keeps its backslash, which leaves \" or \$ in an Exec value for
            // execWords to undo.
            default: out += '\\'; out += next;
        }
    }
    return out;
}

// The backslash is doubled as well, or a value holding a backslash followed by n would be read
// back as a line break.
std::string escape(std::string_view value)
{
    std::string out;
    out.reserve(value.size() + 8);
    for (const char c : value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    // A leading space would be dropped on reading.
    if (out.starts_with(' ')) out.replace(0, 1, "\\s");
    return out;
}

std::string quoteArgument(std::string_view argument)
{
    std::string out = "\"";
    // The argument a$b becomes "a\$b" here and "a\\$b" after escape. On reading, unescape takes
    // one backslash away and execWords the other, which gives a$b again. A doubled percent sign is
    // halved in commandOf.
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    return out;
}

std::optional<std::string> idOfFile(std::string_view path)
{
    constexpr std::string_view suffix = ".desktop";
    const std::string_view name = PathParts::fileName(path);
    // A file named just ".desktop" would leave an empty id, so the name must be longer than the
    // suffix.
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) return std::nullopt;
    return std::string(name.substr(0, name.size() - suffix.size()));
}

std::optional<Fields> read(const std::string& path, std::string_view locale)
{
    std::string text;
    if (!FileSource().read(path, text)) return std::nullopt;
    return parse(text, locale);
}

std::optional<Fields> parse(std::string_view text, std::string_view locale)
{
    const std::vector<std::string> nameKeys = localisedKeys(locale);
    // Runs parallel to nameKeys: slot i holds the name found for key i. Translations may stand in
    // any order in the file, so the choice waits until the group has been read.
    std::vector<std::string> localisedNames(nameKeys.size());
    Fields f;
    bool inGroup = false, seenGroup = false;
    bool hasName = false, hasIcon = false, hasExec = false, hasTryExec = false, hasPath = false, hasType = false,
         hasCategories = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // The last line may lack a line break. It then ends with the text, and pos moves past the
        // end, which stops the loop.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimmedEntryText(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // The entry's own group comes first; later groups are actions and extensions.
            if (seenGroup) break;
            // Another heading leaves seenGroup false, so groups ahead of the wanted one are passed
            // over. Once it has been seen, the next heading ends the reading, which keeps an
            // action's Name or Exec from being taken for the entry's.
            inGroup = seenGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) continue;
        const std::string_view key = trimmedEntryText(line.substr(0, eq));
        const std::string_view value = trimmedEntryText(line.substr(eq + 1));
        // The first occurrence of a key counts.
        const auto take = [&](bool& has, std::string& into) {
            // A flag is used rather than a test for empty text, so a first "Exec=" without a value
            // still wins over a later one.
            if (has) return;
            has = true;
            // Unescaping comes after trimming, so a space written as \s at the start of a value
            // survives.
            into = unescape(value);
        };
        if (key == "Type")
            take(hasType, f.type);
        else if (key == "Name")
            take(hasName, f.name);
        else if (key == "Icon")
            take(hasIcon, f.icon);
        else if (key == "Exec")
            take(hasExec, f.exec);
        else if (key == "TryExec")
            take(hasTryExec, f.tryExec);
        else if (key == "Path")
            take(hasPath, f.workingFolder);
        else if (key == "Categories")
            take(hasCategories, f.categories);
        else if (key == "Hidden")
            f.hidden = value == "true";
        else if (key == "NoDisplay")
            f.noDisplay = value == "true";
        else if (key == "X-GNOME-Autostart-enabled")
            f.autostartDisabled = value == "false";
        else if (key.starts_with("Name["))
            for (std::size_t i = 0; i < nameKeys.size(); ++i)
                if (key == nameKeys[i] && localisedNames[i].empty()) localisedNames[i] = unescape(value);
    }
    if (!seenGroup) return std::nullopt;
    // For de_DE, Name[de_DE] wins over Name[de] wherever each stands. An empty translation is
    // passed over, and with none left the plain Name stays.
    for (const std::string& localised : localisedNames)
        if (!localised.empty()) {
            f.name = localised;
            break;
        }
    return f;
}

std::optional<Command> command(std::string_view exec)
{
    const auto words = execWords(exec);
    if (!words) return std::nullopt;
    return commandOf(*words, true);
}

std::optional<Command> launched(const Fields& entry)
{
    auto plain = command(entry.exec);
    if (!plain) return plain;
    // A relative Path= says nothing of where the entry starts.
    if (entry.workingFolder.starts_with('/')) plain->folder = entry.workingFolder;
    const std::string_view shell = PathParts::fileName(plain->program);
    if (shell != "sh" && shell != "bash" && shell != "dash") return plain;
    // The program goes back in front because shellCode gets a whole command line, and the index it
    // returns is used on this same list.
    std::vector<std::string> words{plain->program};
    words.insert(words.end(), plain->arguments.begin(), plain->arguments.end());
    // The words after the text are its $0, $1, ...: a text that reads them
    // is none that ShellCommand reads.
    const auto text = InterpreterScript::shellCode(shell, words);
    if (!text) return plain;
    const auto run = ShellCommand::of(words[*text]);
    if (!run) return plain;
    // The percent signs were already undone when the Exec line was read. A second pass would turn
    // a "%%" meant for the shell's text into "%".
    auto inner = commandOf(run->words, false);
    if (!inner) return plain;
    // A relative DIR leads on from the folder the entry starts in, where that is known.
    inner->folder = plain->folder;
    // With Path=/opt/app, a "cd /srv" gives /srv and a "cd bin" leads to bin inside /opt/app.
    // Without a known starting folder, a relative one leaves the folder empty, meaning unknown.
    if (run->folder.starts_with('/'))
        inner->folder = run->folder;
    else if (!run->folder.empty() && !inner->folder.empty())
        inner->folder = PathParts::child(inner->folder, run->folder);
    return inner;
}

std::optional<AppCategory> category(std::string_view categories)
{
    // In this order: a browser that also plays video is a browser.
    static constexpr std::array<std::pair<std::string_view, AppCategory>, 9> ours{{
        {"WebBrowser", AppCategory::browsers},
        {"Development", AppCategory::developer},
        {"IDE", AppCategory::developer},
        {"Chat", AppCategory::communication},
        {"InstantMessaging", AppCategory::communication},
        {"Email", AppCategory::communication},
        {"AudioVideo", AppCategory::media},
        {"Audio", AppCategory::media},
        {"Video", AppCategory::media},
    }};
    std::vector<std::string_view> names;
    std::size_t pos = 0;
    while (pos <= categories.size()) {
        std::size_t end = categories.find(';', pos);
        if (end == std::string_view::npos) end = categories.size();
        // Empty pieces are left out, so the usual semicolon at the end of the list adds no name.
        // The names are views into `categories`.
        if (end > pos) names.push_back(categories.substr(pos, end - pos));
        pos = end + 1;
    }
    // The table is the outer loop, so its order decides and not the entry's:
    // "AudioVideo;WebBrowser;" gives browsers.
    for (const auto& [name, category] : ours)
        for (std::string_view n : names)
            if (n == name) return category;
    return std::nullopt;
}

}  // namespace lumetry::DesktopEntryFile
