#include "tests/support/RegistryFixture.h"

#include <windows.h>

namespace {
REGSAM viewFlag(bool view32) { return view32 ? KEY_WOW64_32KEY : 0; }
} // namespace

bool registryAvailable() { return true; }

ScopedRegistryKey::ScopedRegistryKey(std::string name, bool localMachine, bool view32)
    : name_(std::move(name)), localMachine_(localMachine), view32_(view32) {
    HKEY key = nullptr;
    RegCreateKeyExA(localMachine_ ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, name_.c_str(), 0,
                    nullptr, 0, KEY_ALL_ACCESS | viewFlag(view32_), nullptr, &key, nullptr);
    if (key) RegCloseKey(key);
}

ScopedRegistryKey::~ScopedRegistryKey() {
    RegDeleteKeyExA(localMachine_ ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, name_.c_str(),
                    viewFlag(view32_), 0);
}

void ScopedRegistryKey::setText(const char* value, const char* text) {
    RegSetKeyValueA(localMachine_ ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, name_.c_str(), value,
                    REG_SZ, text, static_cast<DWORD>(strlen(text) + 1));
}

void ScopedRegistryKey::setDword(const char* value, std::uint32_t number) {
    DWORD n = number;
    RegSetKeyValueA(localMachine_ ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, name_.c_str(), value,
                    REG_DWORD, &n, sizeof n);
}
