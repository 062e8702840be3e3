/*
 * Reads one registry value as raw bytes, with its type on request. The key is opened for querying
 * only, and the Key object closes it on every return path.
 */
#include "platform/Registry.h"

#include <windows.h>

namespace platform {

namespace {

HKEY rootKey(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::classesRoot:
        return HKEY_CLASSES_ROOT;
    case RegistryRoot::currentUser:
        return HKEY_CURRENT_USER;
    case RegistryRoot::localMachine:
        return HKEY_LOCAL_MACHINE;
    case RegistryRoot::users:
        return HKEY_USERS;
    }
    // A value outside the listed roots falls back to the current user's.
    return HKEY_CURRENT_USER;
}

// Owns an opened key. It cannot be copied, since two owners would close the same handle twice.
class Key {
  public:
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

} // namespace

bool queryRegistryValue(RegistryRoot root, const char* subkey, const char* name, std::string& bytes,
                        std::uint32_t* type, RegistryView view) {
    REGSAM access = KEY_QUERY_VALUE;
    // Any other view adds no flag, so the system picks the view by the program's own bitness.
    if (view == RegistryView::view32) access |= KEY_WOW64_32KEY;
    if (view == RegistryView::view64) access |= KEY_WOW64_64KEY;
    Key key;
    if (RegOpenKeyExA(rootKey(root), subkey, 0, access, key.out()) != ERROR_SUCCESS) return false;
    DWORD valueType = 0, size = 0;
    // The first call asks only for the size, the second fetches the data.
    if (RegQueryValueExA(key.get(), name, nullptr, &valueType, nullptr, &size) != ERROR_SUCCESS)
        return false;
    bytes.assign(size, '\0');
    if (size > 0) {
        if (RegQueryValueExA(key.get(), name, nullptr, &valueType,
                             reinterpret_cast<BYTE*>(bytes.data()), &size) != ERROR_SUCCESS)
            return false;
        // The second call may report fewer bytes. A terminator stored with a string value is kept.
        bytes.resize(size);
    }
    if (type) *type = valueType;
    return true;
}

} // namespace platform
