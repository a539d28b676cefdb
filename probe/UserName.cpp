/*
 * Looks the user up with the reentrant call, whose strings live in the local buffer.
 */
#include "probe/UserName.h"

#include <pwd.h>

#include <vector>

namespace lumetry {

std::string userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An unknown uid can return 0 with `found` null.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "user " + std::to_string(uid);
}

}  // namespace lumetry
