#pragma once

class Cycle;
struct Settings;

// The mirror-list method: walks the sources of the anti-virus's "update.drl"
// (`UpdateMethod` 0, in `Destination`) or of the program's own "Zolk.drl"
// (`UpdateMethod` 1, in the configuration folder) and runs the method each
// source needs until one succeeds. `runSource` runs one source stored in
// `Source`, with the more-sources flag. True on success.
bool mirrorListUpdate(Cycle& cycle, Settings& settings,
                      bool (*runSource)(Cycle& cycle, Settings& settings, bool moreSources));
