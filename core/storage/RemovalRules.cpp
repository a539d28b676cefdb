/*
 * Decides whether a path may be removed and words the reason when it may not. A Judge splits the
 * home folder, the protected extras and further places once, when it is built; refusal() then
 * compares a path with them piece by piece, verdict() adds the checks for links, and standing()
 * with inside() spares a deep subtree the repeated work. places() writes the same tables out as
 * absolute paths, following homes that were moved, in a form a Judge can take back. caution()
 * stands apart: it refuses nothing and only says what would be lost.
 */
#include "core/storage/RemovalRules.h"

#include <algorithm>
#include <cerrno>

#include "core/base/LowerCase.h"
#include "core/base/PathParts.h"
#include "core/base/PrintableText.h"
#include "core/base/Utf8.h"
#include "core/storage/FileKind.h"
#include "core/storage/FolderCatalog.h"
#include "core/storage/RemovalRulesRows.h"
#include "core/storage/UserDirs.h"

namespace lumetry::RemovalRules {

using List = PathComponents::List;

// Makes two-piece rows: under("a", {"b", "c"}) gives a/b and a/c. The texts aren't split, so a
// child with a slash in it would never equal a piece of a split path.
std::vector<List> under(const std::string& parent, const std::vector<std::string>& children)
{
    std::vector<List> lists;
    for (const std::string& child : children) lists.push_back({parent, child});
    return lists;
}

namespace {

// True for the folder a row names and for everything below it. An empty row would match every
// path.
bool anyPrefix(const List& r, const std::vector<List>& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&r](const List& p) { return PathComponents::beginsWith(r, p); });
}

bool isIn(const std::string& piece, const std::vector<std::string>& set)
{
    return std::find(set.begin(), set.end(), piece) != set.end();
}

std::optional<RemovalRefusal> refuse(std::string_view reason) { return RemovalRefusal{std::string(reason)}; }

// One of the main folders by the name the user's desktop gives it; names
// compare exactly, as on Linux, so only a profile that doesn't fold uses them.
bool isUsersMainFolder(const List& r, const Tables& t)
{
    if (t.fold) return false;
    const auto folders = UserDirs::inUse();
    // Compares the whole of `r`, so the folder itself is refused while the things in it go on to
    // the other rules.
    return std::any_of(folders->begin(), folders->end(),
                       [&r](const UserDirs::MainFolder& folder) { return folder.below == r; });
}

// One path against the rules; the first rule that holds wins.
std::optional<RemovalRefusal> refusal(const List& p, const List& h, const std::vector<List>& extras, const Tables& t)
{
    // The lists are compared as written, so ".." has to be refused before the comparisons:
    // /home/me/x/../../other begins with /home/me but names /home/other.
    if (PathComponents::contains(p, "..")) return refuse(invalidReason);
    // A home of "/" would put every system file "inside home".
    if (h.empty() || PathComponents::contains(h, "..")) return refuse(outsideHomeReason);
    if (!PathComponents::beginsWith(p, h)) return refuse(outsideHomeReason);
    // `r` is the path below home: for /home/me/a/b and a home of /home/me it is a, b. The tables
    // hold such relative lists, while the extras are absolute, which is why those are compared
    // with `p` below.
    const List r(p.begin() + static_cast<std::ptrdiff_t>(h.size()), p.end());
    if (r.empty()) return refuse(homeReason);
    // The size test limits this to the main folder itself; what lies in it may still go.
    if ((r.size() == 1 && isIn(r[0], t.topLevel)) || isUsersMainFolder(r, t)) return refuse(mainFolderReason);
    if (anyPrefix(r, t.trash)) return refuse(trashReason);
    if (anyPrefix(r, t.keys)) return refuse(keysReason);
    if (anyPrefix(p, extras) || anyPrefix(r, t.ownData)) return refuse(neededReason);
    if (anyPrefix(r, t.passwords)) return refuse(passwordsReason);
    // The remaining rules name folders at least one level down, so a single
    // component below home is allowed here without a separate check.
    if (anyPrefix(r, t.systemNeeds)) return refuse(t.systemNeedsText);
    // Equality and not a prefix: the shared folder must stay, but one app's folder inside it can
    // be removed.
    if (std::find(t.shared.begin(), t.shared.end(), r) != t.shared.end()) return refuse(sharedReason);
    for (const Tables::BuiltIn& rule : t.builtIn) {
        // The strict size test makes sure there is a piece after the rule's folder to read, and
        // leaves the folder itself to the other rules. Only that one piece is compared with the
        // prefixes, so everything deeper inside a built-in app's folder is refused with it.
        if (r.size() > rule.folder.size() && PathComponents::beginsWith(r, rule.folder)) {
            const std::string& app = r[rule.folder.size()];
            for (const std::string& prefix : rule.childPrefixes) {
                if (app.starts_with(prefix)) return refuse(builtInReason);
            }
        }
    }
    return std::nullopt;
}

std::string lowerIf(bool fold, const std::string& text) { return fold ? lowerCase(text) : text; }

// An app's display name from its folder below an app-data root (`r` keeps
// its letter case; the root has `depth` components).
std::string displayName(const List& r, std::size_t depth, const Tables::AppDataRoot& root, bool fold,
                        const AppNameLookup& lookup)
{
    // The caller must have checked that `r` has more than `depth` pieces.
    std::string name = r[depth];
    // Some folders below the root hold one folder for each app, so there the app's name is one
    // level further down, if the path goes that far.
    if (r.size() > depth + 1 && isIn(lowerIf(fold, r[depth]), root.perApp)) name = r[depth + 1];
    const std::string_view written = FileKind::extension(name);
    const std::string ext = lowerCase(written);
    // Takes off the extension and its dot: "com.example.Notes.plist" becomes "com.example.Notes".
    // This comes before the lookup, which is asked for the bare identifier.
    if (ext == "plist" || ext == "savedstate") name.resize(name.size() - written.size() - 1);
    if (lookup) {
        if (std::optional<std::string> known = lookup(name)) return *known;
    }
    const List pieces = [&name] {
        List out;
        std::size_t start = 0;
        // Splits at dots and drops empty pieces. At the last piece `end` is the size of the name,
        // so `start` becomes one more than that and the loop ends.
        while (start <= name.size()) {
            std::size_t end = name.find('.', start);
            if (end == std::string::npos) end = name.size();
            if (end > start) out.push_back(name.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }();
    static const std::vector<std::string> reverseDomains = {"com", "org", "net", "io", "dev", "app", "group"};
    // "com.example.Notes" is shown as "Notes". "com.example" has too few pieces and "my.big.tool"
    // doesn't start with a known domain, so both are shown whole.
    if (pieces.size() >= 3 && isIn(lowerCase(pieces.front()), reverseDomains)) {
        return pieces.back();
    }
    return name;
}

std::string appCaution(const std::string& name)
{
    return name + " keeps its data here. Deleting it resets " + name +
           ", so you may lose its settings, sign-ins or saved work. Quit " + name + " first.";
}

// Looks at every piece and not only the last, so a file deep inside a library folder gets the same
// warning as the library.
bool anyEndsWith(const List& pieces, const std::vector<std::string>& suffixes)
{
    for (const std::string& piece : pieces) {
        for (const std::string& suffix : suffixes) {
            if (piece.ends_with(suffix)) return true;
        }
    }
    return false;
}

}  // namespace

// Names come from the disk and may hold anything, so they pass through printable() before they go
// into a sentence. The other sentences here build on this.
std::string quoted(std::string_view name) { return "“" + PrintableText::printable(name) + "”"; }

std::string keptSafeInside(std::string_view inside)
{
    return "It holds " + quoted(inside) + ", which Lumetry keeps safe";
}

std::string unseenInside(std::string_view inside)
{
    return "It holds " + quoted(inside) +
           ", which Lumetry can't look inside; give yourself access to it or have its owner remove it, then try again";
}

std::string mountedInside(std::string_view inside)
{
    return "It holds " + quoted(inside) + ", where another disk or folder is mounted; unmount it first";
}

// An empty `inside` means that the item itself is meant, not something in it.
std::string othersInside(std::string_view inside, std::string_view owner)
{
    const std::string what = inside.empty() ? "It belongs" : "It holds " + quoted(inside) + ", which belongs";
    return what + " to " + PrintableText::printable(owner) + "; remove it as the administrator, then clean again";
}

namespace {

// The end of a sentence, shared by markedInside() and inMarkedFolder(). The two marks are separate
// attributes with their own chattr letter, so the right one must be named for the advice to work.
std::string mark(bool appendOnly)
{
    return appendOnly ? "marked append-only; have the administrator clear that mark (chattr -a), then clean again"
                      : "marked unchangeable; have the administrator clear that mark (chattr -i), then clean again";
}

}  // namespace

std::string markedInside(std::string_view inside, bool appendOnly)
{
    return (inside.empty() ? "It's " : "It holds " + quoted(inside) + ", which is ") + mark(appendOnly);
}

// Puts the system's error text first and then the advice that fits the error number. With "a.db",
// "Device busy" and EBUSY it reads: It stopped at “a.db”: Device busy; quit the app using it, then
// clean again. With an empty `inside` the sentence starts at the error text, which is about the
// item itself.
std::string stoppedAt(std::string_view inside, std::string_view errorText, int error)
{
    std::string text = inside.empty() ? std::string(errorText) : "It stopped at " + quoted(inside) + ": ";
    if (!inside.empty()) text += errorText;
    switch (error) {
        case EACCES:
        case EPERM: return text + "; remove it as the administrator, then clean again";
        case EROFS:
        case ENOSYS:
        case EOPNOTSUPP:
            return text + "; its disk doesn't let Lumetry remove it: mount it with write access, then clean again";
        case EBUSY:
        case ETXTBSY: return text + "; quit the app using it, then clean again";
        default: return text + "; remove it yourself, then clean again";
    }
}

std::string onReadOnlyDisk(std::string_view folder)
{
    return quoted(folder) + " is on a read-only disk; mount it with write access, then clean again";
}

std::string inReadOnlyFolder(std::string_view folder)
{
    return "It's in " + quoted(folder) + ", which is read-only; give yourself write access to it, then clean again";
}

std::string inOthersFolder(std::string_view folder, std::string_view owner)
{
    return "It's in " + quoted(folder) + ", which belongs to " + PrintableText::printable(owner) +
           "; remove it as the administrator, then clean again";
}

std::string inMarkedFolder(std::string_view folder, bool appendOnly)
{
    return "It's in " + quoted(folder) + ", which is " + mark(appendOnly);
}

// Each table is built the first time its profile is asked for and then lives as long as the
// program, which is why a Judge can keep a plain pointer to it.
const Tables& tables(PathProfile profile)
{
    if (profile == PathProfile::mac) {
        static const Tables mac = macTables();
        return mac;
    }
    static const Tables linux_ = linuxTables();
    return linux_;
}

// Lists the tables' places as absolute paths in the order in which refusal() tries its rules. A
// Judge takes the first place that fits, so this order decides which reason is shown. The built-in
// apps are left out, because their rule goes by the start of a name and not by a place.
std::vector<Place> places(std::string_view home, const Homes& homes, PathProfile profile)
{
    const Tables& t = tables(profile);
    const List homeList = PathComponents::split(home, false);
    const auto joined = [](const List& base, List::const_iterator from, List::const_iterator to) {
        std::string out;
        for (const std::string& piece : base) out += "/" + piece;
        for (auto it = from; it != to; ++it) out += "/" + *it;
        return out.empty() ? std::string("/") : out;
    };
    // Each home's usual spot below the home folder, and where the home in use is.
    struct InUse {
        List usual;
        List path;
        bool moved;
    };
    std::vector<InUse> inUse;
    for (const auto& [usual, given] : {std::pair<List, const std::string*>{{".local", "share"}, &homes.data},
                                       std::pair<List, const std::string*>{{".config"}, &homes.config},
                                       std::pair<List, const std::string*>{{".local", "state"}, &homes.state}}) {
        List usualPath = homeList;
        usualPath.insert(usualPath.end(), usual.begin(), usual.end());
        // A home that is empty or relative counts as not set, and the usual spot is used.
        List path = PathComponents::isAbsolute(*given) ? PathComponents::split(*given, false) : List{};
        // Compared as pieces, so a slash at the end doesn't make the usual spot look moved.
        const bool moved = !path.empty() && path != usualPath;
        inUse.push_back({usual, moved ? std::move(path) : std::move(usualPath), moved});
    }
    std::vector<Place> out;
    // Adds the place at its usual spot and then once more for each moved home that covers it. With
    // the config home at /data/cfg, the row .config/x gives both /home/me/.config/x and
    // /data/cfg/x: the old spot stays protected too. `exact` means only the folder itself is kept,
    // not what is in it.
    const auto add = [&](const List& rel, std::string_view reason, bool exact) {
        Place usual{joined(homeList, rel.begin(), rel.end()), std::string(reason), exact};
        std::vector<Place> moved;
        // What lives in a home's usual spot lives in the home in use instead.
        for (const InUse& h : inUse) {
            if (!PathComponents::beginsWith(rel, h.usual)) continue;
            // True when the row is the home itself and not something in it; only then may the
            // place be marked as a home in use.
            const bool isHome = rel.size() == h.usual.size();
            if (!h.moved) {
                usual.home = usual.home || isHome;
                continue;
            }
            const auto below = rel.begin() + static_cast<std::ptrdiff_t>(h.usual.size());
            // A home set elsewhere is no main folder of the user's, whatever
            // its usual spot is: it holds what all the apps keep there.
            const std::string_view why = isHome ? sharedReason : reason;
            moved.push_back({joined(h.path, below, rel.end()), std::string(why), exact, isHome, isHome});
        }
        out.push_back(std::move(usual));
        out.insert(out.end(), moved.begin(), moved.end());
    };
    // Without a home folder the rows would be joined to "/", so nothing is listed.
    if (homeList.empty()) return out;
    for (const std::string& top : t.topLevel) add({top}, mainFolderReason, true);
    if (!t.fold) {
        const auto folders = UserDirs::inUse();
        for (const UserDirs::MainFolder& folder : *folders) add(folder.below, mainFolderReason, true);
    }
    for (const List& rel : t.trash) add(rel, trashReason, false);
    for (const List& rel : t.keys) add(rel, keysReason, false);
    for (const List& rel : t.ownData) add(rel, neededReason, false);
    for (const List& rel : t.passwords) add(rel, passwordsReason, false);
    for (const List& rel : t.systemNeeds) add(rel, t.systemNeedsText, false);
    for (const List& rel : t.shared) add(rel, sharedReason, true);
    return out;
}

// The first constructor does the usual setup, and this one only adds places, which may lie outside
// the home folder.
Judge::Judge(std::string_view home, const std::vector<std::string>& protectedExtras,
             const std::vector<Place>& morePlaces, PathProfile profile)
    : Judge(home, protectedExtras, profile)
{
    for (const Place& place : morePlaces) {
        if (!PathComponents::isAbsolute(place.path)) continue;
        List split = PathComponents::resolved(place.path, tables_->fold);
        // "/" would hold everything.
        if (split.empty()) continue;
        // The depth has to grow with each place added. Otherwise standing() could pass a folder by
        // name while a protected place still lies below it.
        deepestPlace_ = std::max(deepestPlace_, split.size());
        places_.push_back({std::move(split), place.reason, place.exact, place.home, place.moved});
    }
}

Judge::Judge(std::string_view home, const std::vector<std::string>& protectedExtras, PathProfile profile)
    : tables_(&tables(profile))
{
    // A relative home would make "home/me/x" count as inside /home/me; an
    // empty list refuses everything as outside the home folder.
    if (PathComponents::isAbsolute(home)) home_ = PathComponents::split(home, tables_->fold);
    // The extras are the program's own paths: "a/../b" names b, so it
    // protects b, whatever the spelling.
    extras_.reserve(protectedExtras.size());
    writtenExtras_.reserve(protectedExtras.size());
    for (const std::string& extra : protectedExtras) {
        // The two lists keep the same index for the same extra: the folded one is for comparing,
        // the other keeps the letter case for showing names in protectedInside().
        extras_.push_back(PathComponents::resolved(extra, tables_->fold));
        writtenExtras_.push_back(PathComponents::resolved(extra, false));
        deepestPlace_ = std::max(deepestPlace_, extras_.back().size());
    }
    // The tables' places lie below the home folder; a built-in app folder
    // is named one level below its folder.
    const Tables& t = *tables_;
    // Finds how many pieces below home the deepest rule looks at. With a home of two pieces and a
    // longest row of three, `deepestPlace_` becomes at least 5. A new kind of rule must be counted
    // here as well, because standing() relies on this number.
    std::size_t below = t.topLevel.empty() ? 0 : 1;
    for (const std::vector<List>* lists : {&t.trash, &t.keys, &t.ownData, &t.passwords, &t.systemNeeds, &t.shared}) {
        for (const List& list : *lists) below = std::max(below, list.size());
    }
    for (const Tables::BuiltIn& rule : t.builtIn) below = std::max(below, rule.folder.size() + 1);
    deepestPlace_ = std::max(deepestPlace_, home_.size() + below);
}

// The places come before the general rules, because a moved home can lie outside the home folder,
// and its own reason says more than the general one. The test for ".." is made here already, since
// the places too are compared as written.
std::optional<RemovalRefusal> Judge::refusal(std::string_view path) const
{
    if (!PathComponents::isAbsolute(path)) return refuse(invalidReason);
    const List p = PathComponents::split(path, tables_->fold);
    if (PathComponents::contains(p, "..")) return refuse(invalidReason);
    for (const SplitPlace& place : places_) {
        if (place.exact ? p == place.path : PathComponents::beginsWith(p, place.path)) return refuse(place.reason);
    }
    return RemovalRules::refusal(p, home_, extras_, *tables_);
}

// Both spellings have to pass. If /home/me/link leads to /srv/data, then /home/me/link/x looks
// harmless as written, but its resolved path is outside home and is refused. Without a resolved
// path only the written one is judged.
std::optional<RemovalRefusal> Judge::verdict(std::string_view path, bool isSymlink,
                                             const std::optional<std::string>& resolvedPath) const
{
    if (isSymlink) return refuse(shortcutReason);
    if (auto found = refusal(path)) return found;
    if (resolvedPath && *resolvedPath != path) {
        if (auto found = refusal(*resolvedPath)) return found;
    }
    return std::nullopt;
}

Judge::Standing Judge::standing(std::string_view path) const
{
    // A refused path goes back with `byName` false, so inside() gives no answer for what is in it.
    Standing out{refusal(path), false};
    if (out.refusal) return out;
    // Every rule compares a prefix of the path, or the whole of it, with a
    // place of so many components; below the deepest such place a path
    // passes whenever its folder passes. The main folders the desktop names
    // are read now, as refusal() reads them.
    std::size_t deepest = deepestPlace_;
    if (!tables_->fold) {
        const auto folders = UserDirs::inUse();
        for (const UserDirs::MainFolder& folder : *folders) {
            deepest = std::max(deepest, home_.size() + folder.below.size());
        }
    }
    // At this depth a child is longer than every place, so it can't equal one, and the pieces that
    // a prefix rule compares are the same as its folder's. With a deepest place of 5, a folder of
    // 5 pieces already qualifies.
    out.byName = PathParts::pieces(path).size() >= deepest;
    return out;
}

// Answers for a child without comparing it to a single rule, and the result serves in turn for the
// child's own children. No answer means that the caller has to judge the full path. The name must
// be plain, because "../x" would leave the folder whose standing is being handed on.
std::optional<Judge::Standing> Judge::inside(const Standing& folder, std::string_view name) const
{
    if (!folder.byName || !PathComponents::isPlainName(name)) return std::nullopt;
    return folder;
}

// Looks for a protected extra strictly below `folder` and returns the way to it from there,
// stopping early at the first step that is refused. For /home/me/a and the extra /home/me/a/b/c
// the answer is "b" if b is refused itself, else "b/c". An extra that is the folder itself or lies
// above it is left to refusal().
std::optional<std::string> Judge::protectedInside(std::string_view folder) const
{
    const List inside = PathComponents::split(folder, tables_->fold);
    for (std::size_t i = 0; i < extras_.size(); ++i) {
        if (extras_[i].size() <= inside.size() || !PathComponents::beginsWith(extras_[i], inside)) continue;
        const List& written = writtenExtras_[i];
        std::string way, below;
        for (std::size_t depth = 0; depth < written.size(); ++depth) {
            way += "/" + written[depth];
            // The pieces of `folder` itself go into `way`, which must be absolute for refusal(),
            // but not into the text that is returned.
            if (depth < inside.size()) continue;
            below += (below.empty() ? "" : "/") + written[depth];
            if (refusal(way)) return below;
        }
        return below;
    }
    return std::nullopt;
}

// A home at its usual spot counts only as the folder itself, while a moved one counts with
// everything in it.
bool Judge::inHomeInUse(std::string_view path) const
{
    const List p = PathComponents::split(path, tables_->fold);
    return std::any_of(places_.begin(), places_.end(), [&p](const SplitPlace& place) {
        return place.home && (place.moved ? PathComponents::beginsWith(p, place.path) : p == place.path);
    });
}

// Splits home and extras anew at each call, so a caller with many paths does better to keep one
// Judge. A link is refused before that work is done.
std::optional<RemovalRefusal> verdict(std::string_view path, std::string_view home, bool isSymlink,
                                      const std::optional<std::string>& resolvedPath,
                                      const std::vector<std::string>& protectedExtras, PathProfile profile)
{
    if (isSymlink) return refuse(shortcutReason);
    return Judge(home, protectedExtras, profile).verdict(path, false, resolvedPath);
}

// Uses only the number of pieces in `home`, so the path must already be known to lie inside it.
// The tests run from the particular to the general, and the first that fits gives the sentence.
std::optional<std::string> caution(std::string_view path, std::string_view home, const AppNameLookup& appName,
                                   PathProfile profile)
{
    const Tables& t = tables(profile);
    const std::size_t n = PathComponents::split(home, false).size();
    const List p = PathComponents::split(path, false);
    if (p.size() <= n) return std::nullopt;
    const List r(p.begin() + static_cast<std::ptrdiff_t>(n), p.end());
    // `l` is what the tables are compared with; `r` keeps the letter case for the names shown to
    // the user. Both have the same pieces at the same index.
    List l = r;
    if (t.fold) {
        for (std::string& piece : l) piece = lowerCase(piece);
    }

    if (anyEndsWith(l, t.photosSuffixes)) {
        return "This is your Photos library. Deleting it removes your photos from the Photos app.";
    }
    if (anyEndsWith(l, t.musicSuffixes) || anyPrefix(l, t.musicLibraries)) {
        return "This is your Music library. Deleting it removes your songs from the Music app.";
    }
    for (const List& folder : t.machineFolders) {
        // Compares just the first piece below home, so everything under that folder gets the
        // warning.
        if (!folder.empty() && l.front() == folder.front()) {
            return "OrbStack keeps its machines and containers here. Deleting it removes them.";
        }
    }
    if (PathComponents::contains(l, ".git")) {
        return "This is the project's change history. Your code stays, but past versions are lost.";
    }
    for (const Tables::AppDataRoot& root : t.appDataRoots) {
        const std::size_t depth = root.folder.size();
        // The root itself is passed over, as there is no app's folder to name yet. The first root
        // that holds the path settles the matter, so a root inside another one has to come first
        // in the table.
        if (l.size() <= depth || !PathComponents::beginsWith(l, root.folder)) continue;
        // Ends the whole search, so the app folders below aren't tried either.
        if (isIn(l[depth], root.quiet)) return std::nullopt;
        if (FolderCatalog::isCleanable(path, home, profile)) return std::nullopt;
        if (isIn(l[depth], root.cloud)) {
            return "This is in iCloud Drive. Deleting it also removes it from iCloud on your other devices.";
        }
        return appCaution(displayName(r, depth, root, t.fold, appName));
    }
    for (const List& folder : t.appFolders) {
        if (!PathComponents::beginsWith(l, folder) || FolderCatalog::isCleanable(path, home, profile)) continue;
        // Takes the name from the last piece of the row, as spelled in the path, without its first
        // character: ".tool" is shown as "tool". Rows must not be empty, or the index would wrap
        // around.
        std::string name = r[folder.size() - 1].substr(1);
        if (appName) {
            if (std::optional<std::string> known = appName(name)) name = *known;
        }
        return appCaution(name);
    }
    return std::nullopt;
}

}  // namespace lumetry::RemovalRules
