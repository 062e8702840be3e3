#include "tests/support/RegistryFixture.h"

#include <windows.h>

namespace {
REGSAM viewFlag(bool view32) {
    return view32 ? KEY_WOW64_32KEY : 0;
}

// Removes the key with its values and subkeys, in the given view.
void deleteKeyTree(HKEY root, const std::string& name, bool view32) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, name.c_str(), 0, KEY_ALL_ACCESS | viewFlag(view32), &key) ==
        ERROR_SUCCESS) {
        RegDeleteTreeA(key, nullptr);
        RegCloseKey(key);
    }
    RegDeleteKeyExA(root, name.c_str(), viewFlag(view32), 0);
}
} // namespace

bool registryAvailable() {
    return true;
}

ScopedRegistryKey::ScopedRegistryKey(std::string name, bool localMachine, bool view32)
    : name_(std::move(name)), localMachine_(localMachine), view32_(view32) {
    // Start clean: a key left by an earlier, interrupted run would change results.
    deleteKeyTree(localMachine_ ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, name_, view32_);
    HKEY key = nullptr;
    RegCreateKeyExA(localMachine_ ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, name_.c_str(), 0,
                    nullptr, 0, KEY_ALL_ACCESS | viewFlag(view32_), nullptr, &key, nullptr);
    if (key) RegCloseKey(key);
}

ScopedRegistryKey::~ScopedRegistryKey() {
    deleteKeyTree(localMachine_ ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, name_, view32_);
}

namespace {
// RegSetKeyValue knows no registry view, so the key is opened in its view first.
void setValue(HKEY root, const std::string& name, bool view32, const char* value, DWORD type,
              const void* data, DWORD size) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, name.c_str(), 0, KEY_SET_VALUE | viewFlag(view32), &key) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, value, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}
} // namespace

void ScopedRegistryKey::setText(const char* value, const char* text) {
    setValue(localMachine_ ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, name_, view32_, value, REG_SZ,
             text, static_cast<DWORD>(strlen(text) + 1));
}

void ScopedRegistryKey::setDword(const char* value, std::uint32_t number) {
    DWORD n = number;
    setValue(localMachine_ ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, name_, view32_, value,
             REG_DWORD, &n, sizeof n);
}
