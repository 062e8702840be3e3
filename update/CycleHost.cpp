/*
 * Holds the current host in an atomic pointer, so one thread can install a host while others read
 * it.
 */
#include "update/CycleHost.h"

#include <atomic>

namespace {
CycleHost defaultHost;
std::atomic<CycleHost*> installedHost{&defaultHost};
} // namespace

CycleHost& cycleHost() { return *installedHost.load(); }

void setCycleHost(CycleHost* host) { installedHost.store(host ? host : &defaultHost); }
