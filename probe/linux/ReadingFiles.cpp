/*
 * Keeps one entry per path, stamped with the number of the reading that last fetched it; that
 * stamp decides both reuse and eviction.
 */
#include "probe/linux/ReadingFiles.h"

namespace lumetry {

void ReadingFiles::beginReading()
{
    ++reading_;
    // An entry stamped 4 survives the step to 5 and is dropped at 6.
    const auto unasked = [this](const auto& entry) { return entry.second.reading + 1 < reading_; };
    std::erase_if(held_, unasked);
    std::erase_if(listings_, unasked);
    inReading_ = true;
}

bool ReadingFiles::read(const std::string& path, std::string& out) const
{
    Held& held = held_[path];
    if (!inReading_ || held.reading != reading_) {
        held.read = files_.readKept(path, held.file, held.text);
        held.reading = reading_;
    }
    // A failure is kept too: asking again within the same reading fails without another try.
    if (!held.read) {
        out.clear();
        return false;
    }
    out.assign(held.text);
    return true;
}

bool ReadingFiles::list(const std::string& folder, std::vector<std::string>& names) const
{
    Listing& listing = listings_[folder];
    if (!inReading_ || listing.reading != reading_) {
        listing.listed = files_.listKept(folder, listing.folder, listing.names);
        listing.reading = reading_;
    }
    names = listing.names;
    return listing.listed;
}

}  // namespace lumetry
