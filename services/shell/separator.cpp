/*
 * Finds the last backslash only; forward slashes are not taken as separators.
 */
#include "services/shell/separator.h"

namespace shell {

std::string::size_type LastSeparator(const std::string& path) { return path.rfind('\\'); }

}  // namespace shell
