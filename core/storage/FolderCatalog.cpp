#include "core/storage/FolderCatalog.h"

#include <algorithm>

#include "core/base/LowerCase.h"

#include "core/storage/FolderCatalogRows.h"
#include "core/storage/PathComponents.h"
#include "core/storage/UserDirs.h"

namespace lumetry::FolderCatalog {

using C = StorageCategory;

std::vector<FolderEntry> join(std::initializer_list<std::vector<FolderEntry>> parts)
{
    std::vector<FolderEntry> rows;
    for (const std::vector<FolderEntry>& part : parts) rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

// Tool caches, AI models and keys that sit at the same place in every home.
std::vector<FolderEntry> toolRows()
{
    return {
        {".npm", "npm's download cache", C::developer, true, false},
        {".cargo", "Rust packages and tools", C::developer, false, false},
        {".cargo/registry/cache", "Rust packages Cargo downloaded before", C::developer, true, false},
        {".gradle", "Gradle's downloads and build caches", C::developer, false, false},
        {".gradle/caches", "Libraries Gradle downloaded before", C::developer, true, false},
        {".cache/huggingface", "AI models downloaded from Hugging Face. They download again when needed", C::developer,
         true, false},
        {".ollama", "AI models downloaded by Ollama", C::developer, false, false},
        {".ollama/models",
         "AI models downloaded by Ollama. ollama rm removes one you don't use, and ollama pull gets it back",
         C::developer, false, false},
        {".lmstudio", "AI models downloaded by LM Studio. Delete them in LM Studio, and download them again there",
         C::developer, false, false},
        {".cache/lm-studio",
         "AI models downloaded by LM Studio. Delete them in LM Studio, and download them again there", C::developer,
         false, false},
        {".docker", "Docker's settings and command line data", C::developer, false, false},
        {".rustup", "Rust toolchains", C::developer, false, false},
        {".nvm", "Node versions managed by nvm", C::developer, false, false},
        {".pyenv", "Python versions managed by pyenv", C::developer, false, false},
        {".ssh", "Your keys for signing in to servers. Never remove these", C::other, false, false},
    };
}

// Folders that belong to a project, wherever it lies.
std::vector<FolderEntry> projectRows()
{
    return {
        {"node_modules", "Packages a JavaScript project downloaded. npm or pnpm installs them again", C::developer,
         true, true},
        {".venv", "A Python project's own copy of Python and its packages", C::developer, true, true},
        {"venv", "A Python project's own copy of Python and its packages", C::developer, true, true},
        {".next", "Files Next.js builds, made again on the next build", C::developer, true, true},
        {".build", "Files Swift builds, made again on the next build", C::developer, true, true},
        {".git", "A project's change history", C::developer, false, true},
    };
}

namespace {

using PathComponents::List;

struct Row {
    const FolderEntry* entry;
    List components;
    bool absolute;
};

struct Table {
    std::vector<FolderEntry> entries;
    std::vector<Row> rows;
    std::vector<List> appOwned;  // `anywhere` rows never match inside these
    bool fold;
    // The most components below the home folder that a row with a place of
    // its own, or a folder apps own, has.
    std::size_t deepestPlace = 0;
};

Table makeTable(std::vector<FolderEntry> entries, std::vector<List> appOwned, bool fold)
{
    Table table{std::move(entries), {}, std::move(appOwned), fold};
    for (const FolderEntry& entry : table.entries) {
        table.rows.push_back({&entry, PathComponents::split(entry.path, fold), entry.path.starts_with("/")});
        const Row& row = table.rows.back();
        if (!row.absolute && !entry.anywhere) table.deepestPlace = std::max(table.deepestPlace, row.components.size());
    }
    for (const List& owned : table.appOwned) table.deepestPlace = std::max(table.deepestPlace, owned.size());
    return table;
}

const Table& table(PathProfile profile)
{
    if (profile == PathProfile::mac) {
        static const Table mac = makeTable(
            macRows(), {{"library", "application support"}, {"library", "containers"}, {"library", "group containers"}},
            true);
        return mac;
    }
    static const Table linux_ =
        makeTable(linuxRows(), {{".config"}, {".local", "share"}, {".var", "app"}, {"snap"}}, false);
    return linux_;
}

struct Match {
    const FolderEntry* entry;
    std::size_t depth;
    bool exact;
};

// The components below the home folder, or none when the path lies outside
// it. A home without components ("/" or empty), with ".." or not absolute
// holds nothing, and neither does a path with "..": such a path can't be
// placed safely.
std::optional<List> relative(const List& path, const List& home)
{
    if (home.empty() || PathComponents::contains(home, "..") || PathComponents::contains(path, "..")) {
        return std::nullopt;
    }
    if (!PathComponents::beginsWith(path, home)) return std::nullopt;
    return List(path.begin() + static_cast<std::ptrdiff_t>(home.size()), path.end());
}

// What best() also tells of a path inside the home folder: how many
// components below the home it has, how many of them the deepest main folder
// under its own name took, and whether `anywhere` rows match there.
struct Below {
    std::size_t components = 0;
    std::size_t mainFolder = 0;
    bool anywhereAllowed = false;
};

std::optional<Match> best(std::string_view path, std::string_view home, PathProfile profile, bool* insideHome = nullptr,
                          Below* seen = nullptr)
{
    const Table& t = table(profile);
    if (insideHome) *insideHome = false;
    // A relative path, or one with a NUL byte, names no known folder: a system
    // call would not read it the way the rows are matched.
    if (!PathComponents::isAbsolute(path)) return std::nullopt;
    const List components = PathComponents::split(path, t.fold);
    const std::optional<List> below =
        PathComponents::isAbsolute(home) ? relative(components, PathComponents::split(home, t.fold)) : std::nullopt;
    if (insideHome) *insideHome = below.has_value();

    std::optional<Match> current;
    auto consider = [&current](Match m) {
        if (!current) {
            current = m;
        } else if (m.depth > current->depth ||
                   (m.depth == current->depth && current->entry->anywhere && !m.entry->anywhere)) {
            current = m;
        }
    };

    if (below) {
        // The user's main folders by their real names are explained and
        // sorted as the main folder of the usual name.
        List r = *below;
        if (!t.fold) {
            const auto folders = UserDirs::inUse();
            const UserDirs::MainFolder* deepest = nullptr;
            for (const UserDirs::MainFolder& folder : *folders) {
                if (PathComponents::beginsWith(r, folder.below) &&
                    (!deepest || folder.below.size() > deepest->below.size()))
                    deepest = &folder;
            }
            if (deepest) {
                List named{deepest->defaultName};
                named.insert(named.end(), r.begin() + static_cast<std::ptrdiff_t>(deepest->below.size()), r.end());
                r = std::move(named);
            }
        }
        bool anywhereAllowed = true;
        for (const List& owned : t.appOwned) {
            if (PathComponents::beginsWith(r, owned)) anywhereAllowed = false;
        }
        if (seen) {
            seen->components = below->size();
            seen->mainFolder = below->size() + 1 - r.size();
            seen->anywhereAllowed = anywhereAllowed;
        }
        for (const Row& row : t.rows) {
            if (row.absolute) continue;
            if (row.entry->anywhere) {
                if (!anywhereAllowed || row.components.size() != 1) continue;
                for (std::size_t i = 0; i < r.size(); ++i) {
                    if (r[i] == row.components[0]) consider({row.entry, i + 1, i + 1 == r.size()});
                }
            } else if (PathComponents::beginsWith(r, row.components)) {
                consider({row.entry, row.components.size(), r.size() == row.components.size()});
            }
        }
    } else if (!PathComponents::contains(components, "..")) {
        for (const Row& row : t.rows) {
            if (!row.absolute) continue;
            if (PathComponents::beginsWith(components, row.components)) {
                consider({row.entry, row.components.size(), components.size() == row.components.size()});
            }
        }
    }
    return current;
}

// The first `anywhere` row, in table order, named `piece` (as compared).
const FolderEntry* anywhereRow(const Table& t, std::string_view piece)
{
    for (const Row& row : t.rows) {
        if (row.entry->anywhere && !row.absolute && row.components.size() == 1 && row.components[0] == piece) {
            return row.entry;
        }
    }
    return nullptr;
}

}  // namespace

const std::vector<FolderEntry>& entries(PathProfile profile) { return table(profile).entries; }

StorageCategory category(std::string_view path, std::string_view home, PathProfile profile)
{
    bool insideHome = false;
    const std::optional<Match> match = best(path, home, profile, &insideHome);
    if (!insideHome) return StorageCategory::system;
    return match ? match->entry->category : StorageCategory::other;
}

std::optional<std::string> explanation(std::string_view path, std::string_view home, PathProfile profile)
{
    const std::optional<Match> match = best(path, home, profile);
    if (match && match->exact) return match->entry->explanation;
    return std::nullopt;
}

bool isCleanable(std::string_view path, std::string_view home, PathProfile profile)
{
    const std::optional<Match> match = best(path, home, profile);
    return match && match->entry->cleanable;
}

}  // namespace lumetry::FolderCatalog

namespace lumetry::FolderCatalog {

Standing standing(std::string_view path, std::string_view home, PathProfile profile)
{
    const Table& t = table(profile);
    bool insideHome = false;
    Below seen;
    const std::optional<Match> match = best(path, home, profile, &insideHome, &seen);
    Standing out{match && match->entry->cleanable, false, seen.anywhereAllowed};
    if (!insideHome) return out;
    // A folder inside this one has one component more. Once that is deeper
    // than every main folder the desktop names, the same main folder (if any)
    // stands for the start of both; once it is deeper still than every row
    // and app folder with a place of its own, the rows that match it are the
    // ones that match this folder, and `anywhere` rows on its own name. The
    // deepest row found wins, so such a row wins over this folder's.
    std::size_t mainFolders = 0;
    if (!t.fold) {
        const auto folders = UserDirs::inUse();
        for (const UserDirs::MainFolder& folder : *folders) mainFolders = std::max(mainFolders, folder.below.size());
    }
    out.byName = seen.components >= mainFolders && seen.components + 1 - seen.mainFolder > t.deepestPlace;
    return out;
}

std::optional<Standing> inside(const Standing& folder, std::string_view name, PathProfile profile)
{
    if (!folder.byName || !PathComponents::isPlainName(name)) return std::nullopt;
    Standing out = folder;
    if (!folder.anywhereRows) return out;
    const Table& t = table(profile);
    const FolderEntry* row = t.fold ? anywhereRow(t, lowerCase(name)) : anywhereRow(t, name);
    if (row) out.cleanable = row->cleanable;
    return out;
}

}  // namespace lumetry::FolderCatalog
