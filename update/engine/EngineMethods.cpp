/*
 * Binds the UpdateMethods interface to the free functions that do the updating, so a cycle reaches
 * them through the engine's methods object. The class holds no data: everything a method works on
 * comes in with the cycle and its settings. A mirror list is handed runMirrorSource as a callback,
 * which picks the method for a single source.
 */
#include "core/Paths.h"
#include "settings/Settings.h"
#include "update/archive/ArchiveUpdate.h"
#include "update/cycle/ArchivePrefix.h"
#include "update/cycle/Cycle.h"
#include "update/cycle/UpdateMethods.h"
#include "update/methods/FolderListUpdate.h"
#include "update/methods/MirrorListUpdate.h"
#include "update/methods/NetworkListUpdate.h"

namespace {

// One source of a mirror list, by its kind.
bool runMirrorSource(Cycle& cycle, Settings& s, bool moreSources) {
    bool composed = false;
    // The archive prefix is tested first; only a source without one is judged as a URL or a
    // folder.
    if (parseArchivePrefix(s, composed)) return ::runArchiveUpdate(cycle, s, composed);
    if (looksLikeUrl(s.Source)) return ::networkListUpdate(cycle, s, moreSources);
    return ::folderListUpdate(cycle, s, false, moreSources);
}

// The engine's own methods, run on the cycle's network context.
class EngineMethods : public UpdateMethods {
  public:
    void loadUnpacker(Cycle& cycle) override { cycle.unpacker.load(); }
    void unloadUnpacker(Cycle& cycle) override { cycle.unpacker.unload(); }
    bool mirrorListUpdate(Cycle& cycle, Settings& s) override {
        // The leading :: matters: the bare name would find this member, not the free function.
        return ::mirrorListUpdate(cycle, s, runMirrorSource);
    }
    bool runArchiveUpdate(Cycle& cycle, Settings& s, bool composed) override {
        return ::runArchiveUpdate(cycle, s, composed);
    }
    bool networkListUpdate(Cycle& cycle, Settings& s, bool moreSources) override {
        return ::networkListUpdate(cycle, s, moreSources);
    }
    bool folderListUpdate(Cycle& cycle, Settings& s, bool distribution, bool moreSources) override {
        return ::folderListUpdate(cycle, s, distribution, moreSources);
    }
};

} // namespace

UpdateMethods& engineMethods() {
    static EngineMethods methods;
    return methods;
}
