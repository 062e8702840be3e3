/*
 * Connects the update methods to the free functions that do the work, and lets another set be
 * installed in their place. The networked methods use the context published for the running cycle,
 * so it must be published before they are called; folder updates and the unpacker need none.
 */
#include <atomic>

#include "core/Paths.h"
#include "net/NetContext.h"
#include "settings/Settings.h"
#include "update/ArchivePrefix.h"
#include "update/ArchiveUpdate.h"
#include "update/CycleNetContext.h"
#include "update/FolderListUpdate.h"
#include "update/MirrorListUpdate.h"
#include "update/NetworkListUpdate.h"
#include "update/Unpacker.h"
#include "update/UpdateMethods.h"

namespace {

// One source of a mirror list, by its kind.
int runMirrorSource(NetContext& context, Settings& s, bool moreSources) {
    // The order decides the kind: an archive prefix is looked for first, then a URL, and whatever
    // remains is treated as a folder.
    bool composed = false;
    if (parseArchivePrefix(s, composed)) return ::runArchiveUpdate(context, s, composed);
    if (looksLikeUrl(s.Source)) return networkListUpdate(context, s, moreSources);
    return folderListUpdate(s, false, moreSources);
}

// The engine's own methods, run on the cycle's network context.
class EngineMethods : public UpdateMethods {
  public:
    // The leading "::" matters in these methods: without it the name would find the member itself
    // and not the free function.
    void loadUnpacker() override { ::loadUnpacker(); }
    void unloadUnpacker() override { ::unloadUnpacker(); }
    int mirrorListUpdate(Settings& s) override {
        return ::mirrorListUpdate(*currentNetContext(), s, runMirrorSource);
    }
    int runArchiveUpdate(Settings& s, bool composed) override {
        return ::runArchiveUpdate(*currentNetContext(), s, composed);
    }
    int networkListUpdate(Settings& s, bool moreSources) override {
        return ::networkListUpdate(*currentNetContext(), s, moreSources);
    }
    int folderListUpdate(Settings& s, bool distribution, bool moreSources) override {
        return ::folderListUpdate(s, distribution, moreSources);
    }
};

EngineMethods engineMethods;
std::atomic<UpdateMethods*> installedMethods{&engineMethods};

} // namespace

UpdateMethods& updateMethods() {
    return *installedMethods.load();
}

void setUpdateMethods(UpdateMethods* methods) {
    // Null brings back the engine's own methods, so the pointer is never null.
    installedMethods.store(methods ? methods : &engineMethods);
}
