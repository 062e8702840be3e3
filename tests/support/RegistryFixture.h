#pragma once
#include <cstdint>
#include <string>

// True where a real registry exists (Windows, and wine).
bool registryAvailable();

// A key under HKEY_CURRENT_USER created for a test and deleted with its values
// when the object goes. Natively it writes nothing.
class ScopedRegistryKey {
  public:
    explicit ScopedRegistryKey(std::string name, bool localMachine = false, bool view32 = false);
    ~ScopedRegistryKey();
    ScopedRegistryKey(const ScopedRegistryKey&) = delete;
    ScopedRegistryKey& operator=(const ScopedRegistryKey&) = delete;

    const char* name() const { return name_.c_str(); }
    void setText(const char* value, const char* text);
    void setDword(const char* value, std::uint32_t number);

  private:
    std::string name_;
    bool localMachine_;
    bool view32_;
};
