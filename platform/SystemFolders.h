#pragma once
#include <string>

namespace platform {

// The Windows folder and the system folder, without a final separator. Natively
// there is no such folder and both are empty.
std::string windowsDirectory();
std::string systemDirectory();

} // namespace platform
