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
    // Opens files/ and info/ of the trash folder `trash` (closed here) into `place`.
    static std::optional<Place> openParts(Place place, FileDescriptor trash, std::string& why);
    std::optional<Place> placeFor(const OpenedItem& item, const std::string& originalPath, std::string& why) const;
    // After the move of `item` to `name` in `place`: nothing when it may
    // stay; else it is moved back and its info file removed, and the
    // failure says why (and, when it couldn't go back, that it is still there).
    static std::optional<Failure> putBackUnless(const StayCheck& mayStay, const OpenedItem& item, const Place& place,
                                                const std::string& name, const std::string& infoName);

    std::string dataHome_;
    uid_t uid_;
};

}  // namespace lumetry
