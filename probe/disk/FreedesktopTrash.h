#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "probe/FileDescriptor.h"
#include "probe/disk/OpenedItem.h"

namespace lumetry {

// The desktop's Trash: items go to a trash folder's files/ beside a matching
// info/NAME.trashinfo, so file managers and trash tools list and restore them.
// Items on the data home's device go to DATA_HOME/Trash; items on another
// mount to $topdir/.Trash/$uid (when that is a sticky folder, not a link) or
// $topdir/.Trash-$uid. Nothing is ever copied between devices.
class FreedesktopTrash {
public:
    // `dataHome` is $XDG_DATA_HOME (or ~/.local/share); `uid` names the
    // per-user trash folders on other mounts.
    FreedesktopTrash(std::string dataHome, uid_t uid);

    const std::string& dataHome() const { return dataHome_; }

    // Whether the home trash is, or would be made, at `folder` or inside it:
    // a folder can't be moved into itself. `folder` is spelled as the kernel
    // spells it (no link on the way).
    bool homeTrashWithin(const std::string& folder) const;

    // Why the trash `item` would go to can't take it, by what is there now,
    // making nothing: a trash folder, or its files/ or info/, that is a link
    // or a file, or another user's. Nothing when it can, or when what is
    // missing would be made by the move.
    std::optional<std::string> refusal(const OpenedItem& item, const std::string& originalPath) const;

    struct Failure {
        std::string message;
        // The item was moved and put back where it was, for `message`.
        bool putBack = false;
    };
    // Asked right after the move with the item's new path, spelled as the
    // kernel spells it (no link on the way); a sentence when it may not stay.
    using StayCheck = std::function<std::optional<std::string>(const std::string& movedPath)>;
    // Moves the opened item into the trash of its device. `originalPath` is
    // the absolute path written into the .trashinfo. Answers the item's new
    // path, or why it stayed where it was. When `mayStay` answers a sentence,
    // the item is moved back (never over anything that took its place) and
    // the failure carries that sentence.
    std::variant<std::string, Failure> move(const OpenedItem& item, const std::string& originalPath,
                                            const StayCheck& mayStay = {}) const;

    // Whether `path` is an item of a trash: directly inside a trash folder's
    // files/ with its info/NAME.trashinfo present.
    static bool isTrashedItem(const std::string& path);

    // Deletes a trashed item for good together with its .trashinfo. Only an
    // item that `isTrashedItem` recognises is touched; true when both are gone.
    // A mount's trash folder left empty by this is removed as well.
    static bool erase(const std::string& path);

    // Percent-encodes a path for the Path= key, keeping "/" and unreserved bytes.
    static std::string encodePath(const std::string& path);

private:
    struct Place {
        std::string folder;  // the trash folder holding files/ and info/
        std::string top;     // the mount's top folder; empty for the home trash
        FileDescriptor filesFd;
        FileDescriptor infoFd;
    };
    enum class Make { no, yes };
    // Why no place was found: `refused` when what stands where the trash
    // should be is no folder of this user's, and nothing was made.
    struct Blocked {
        std::string why;
        bool refused = false;
        // Why a trash folder, or its files/ or info/, didn't open.
        static Blocked opening(int error);
    };
    // Opens files/ and info/ of the trash folder `trash` (closed here) into
    // `place`, making them when missing with Make::yes; without, a part not
    // there yet is left closed.
    static std::optional<Place> openParts(Place place, FileDescriptor trash, Make make, Blocked& blocked);
    // The trash folder `item` goes to, opened, as openParts() does.
    std::optional<Place> placeFor(const OpenedItem& item, const std::string& originalPath, Make make,
                                  Blocked& blocked) const;
    // After the move of `item` to `name` in `place`: nothing when it may
    // stay; else it is moved back and its info file removed, and the
    // failure says why (and, when it couldn't go back, that it is still there).
    static std::optional<Failure> putBackUnless(const StayCheck& mayStay, const OpenedItem& item, const Place& place,
                                                const std::string& name, const std::string& infoName);

    std::string dataHome_;
    uid_t uid_;
};

}  // namespace lumetry
