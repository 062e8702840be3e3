/*
 * Stands in for the registry on systems without one: the key object just keeps its arguments and
 * setting a value does nothing. A test that reads values back must therefore ask registryAvailable
 * first.
 */
#include "tests/support/RegistryFixture.h"

bool registryAvailable() {
    return false;
}

ScopedRegistryKey::ScopedRegistryKey(std::string name, bool localMachine, bool view32)
    : name_(std::move(name)), localMachine_(localMachine), view32_(view32) {}
ScopedRegistryKey::~ScopedRegistryKey() = default;
void ScopedRegistryKey::setText(const char*, const char*) {}
void ScopedRegistryKey::setDword(const char*, std::uint32_t) {}
