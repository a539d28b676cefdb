/*
 * Reads the desktop's list of main folders from text and holds the ones below the home folder for
 * the whole process. The text goes through parse, which cleans each line and takes the quotes off
 * its value, and the resulting folders go to use, which keeps those with a known key and publishes
 * them as one finished list. That list sits behind an atomic shared pointer, so inUse can be
 * called from any thread while use replaces it, and a reader keeps the list it got.
 */
#include "core/storage/UserDirs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

namespace lumetry::UserDirs {
namespace {

std::string_view trimmed(std::string_view s)
{
    // The carriage return counts as blank so that lines ending in "\r\n" parse like the others.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The value with quotes and escapes taken away; none when a quote is left
// open or text follows the closing one.
std::optional<std::string> unquoted(std::string_view value)
{
    // A bare value is accepted when it holds no quote, blank or backslash. An empty one passes
    // too, and parse then drops it because it is neither $HOME nor absolute.
    if (value.empty() || value.front() != '"') {
        if (value.find_first_of("\"' \t\\") != std::string_view::npos) return std::nullopt;
        return std::string(value);
    }
    std::string out;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        // The character after a backslash is taken as it stands, so an escaped quote doesn't end
        // the value.
        if (c == '\\' && i + 1 < value.size()) {
            out += value[++i];
        } else if (c == '"') {
            return i + 1 == value.size() ? std::optional(out) : std::nullopt;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// Set once at start and read by every rule check, from any thread.
std::atomic<std::shared_ptr<const std::vector<MainFolder>>>& current()
{
    // Starts with an empty list rather than a null pointer, so inUse has something to return
    // before the first call of use.
    static std::atomic<std::shared_ptr<const std::vector<MainFolder>>> folders{
        std::make_shared<const std::vector<MainFolder>>()};
    return folders;
}

}  // namespace

std::vector<Folder> parse(std::string_view text, std::string_view home)
{
    std::vector<Folder> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without a newline, end is npos and substr takes all that remains.
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // Not trimmed again: a blank before "=" stays in the name, which then fails the suffix
        // test.
        const std::string_view name = line.substr(0, equals);
        constexpr std::string_view prefix = "XDG_";
        constexpr std::string_view suffix = "_DIR";
        // The length test asks for at least one character of key. Without it "XDG_DIR" would pass
        // both other tests, its prefix and suffix sharing an underscore, and the key's length, 7 -
        // 4 - 4, would wrap around.
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
            continue;
        const std::string_view key = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (!std::all_of(key.begin(), key.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; })) continue;
        const std::optional<std::string> value = unquoted(line.substr(equals + 1));
        if (!value || value->find('\0') != std::string::npos) continue;
        std::string path;
        if (*value == "$HOME") {
            path = std::string(home);
        } else if (value->starts_with("$HOME/")) {
            // Drops the five characters of "$HOME" and keeps the slash: "$HOME/Musik" with the
            // home /home/me gives /home/me/Musik.
            path = std::string(home) + value->substr(5);
        } else if (value->starts_with('/')) {
            path = *value;
        } else {
            continue;
        }
        const PathComponents::List pieces = PathComponents::split(path, false);
        if (PathComponents::contains(pieces, "..")) continue;
        std::string normal;
        // Joining the components again gives each folder one spelling; a path without components
        // becomes "/" below.
        for (const std::string& piece : pieces) normal += "/" + piece;
        if (normal.empty()) normal = "/";
        const auto same = std::find_if(out.begin(), out.end(), [&](const Folder& f) { return f.key == key; });
        if (same != out.end()) {
            // Overwriting in place lets the later line win while the key keeps the position of its
            // first line.
            same->path = std::move(normal);
        } else {
            out.push_back(Folder{std::string(key), std::move(normal)});
        }
    }
    return out;
}

std::optional<std::string> defaultName(std::string_view key)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> names = {{
        {"DESKTOP", "Desktop"},
        {"DOCUMENTS", "Documents"},
        {"DOWNLOAD", "Downloads"},
        {"MUSIC", "Music"},
        {"PICTURES", "Pictures"},
        {"PUBLICSHARE", "Public"},
        {"TEMPLATES", "Templates"},
        {"VIDEOS", "Videos"},
    }};
    for (const auto& [k, name] : names)
        if (k == key) return std::string(name);
    return std::nullopt;
}

void use(const std::vector<Folder>& folders, std::string_view home)
{
    auto main = std::make_shared<std::vector<MainFolder>>();
    const PathComponents::List homeList = PathComponents::split(home, false);
    // A home without components would count as the start of every path, so no folder is taken then
    // and an empty list is stored.
    if (!homeList.empty() && !PathComponents::contains(homeList, "..")) {
        for (const Folder& folder : folders) {
            const std::optional<std::string> name = defaultName(folder.key);
            const PathComponents::List pieces = PathComponents::split(folder.path, false);
            // Having more components than the home rules out the home itself and leaves at least
            // one for below: /home/me/Dokumente under /home/me leaves just "Dokumente".
            if (!name || pieces.size() <= homeList.size() || !PathComponents::beginsWith(pieces, homeList)) continue;
            main->push_back(MainFolder{
                PathComponents::List(pieces.begin() + static_cast<std::ptrdiff_t>(homeList.size()), pieces.end()),
                *name});
        }
    }
    current().store(std::move(main));
}

std::shared_ptr<const std::vector<MainFolder>> inUse() { return current().load(); }

}  // namespace lumetry::UserDirs
