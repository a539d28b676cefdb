/*
 * Looks the errno value up in the standard library's system error category.
 */
#include "probe/SystemError.h"

#include <system_error>

namespace lumetry {

std::string systemErrorText(int error) { return std::system_category().message(error); }

}  // namespace lumetry
