#include <atomic>

#include "update/UpdateMethods.h"

namespace {

// The engine's methods. Those not built yet fail, so a cycle never reports an
// update it did not make.
class EngineMethods : public UpdateMethods {
public:
    void loadUnpacker() override {}
    void unloadUnpacker() override {}
    int mirrorListUpdate(Settings&) override { return 0; }
    int runArchiveUpdate(Settings&, bool) override { return 0; }
    int networkListUpdate(Settings&, bool) override { return 0; }
    int folderListUpdate(Settings&, bool, bool) override { return 0; }
};

EngineMethods engineMethods;
std::atomic<UpdateMethods*> installedMethods{&engineMethods};

} // namespace

UpdateMethods& updateMethods() { return *installedMethods.load(); }

void setUpdateMethods(UpdateMethods* methods) {
    installedMethods.store(methods ? methods : &engineMethods);
}
