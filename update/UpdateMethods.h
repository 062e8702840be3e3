#pragma once

struct Settings;

// The update methods the cycle chooses between, and the unpacking library it
// loads around them. The engine's own methods are installed by default; tests
// install doubles to watch the cycle's choices.
class UpdateMethods {
public:
    virtual ~UpdateMethods() = default;
    virtual void loadUnpacker() = 0;
    virtual void unloadUnpacker() = 0;
    virtual int mirrorListUpdate(Settings& settings) = 0;
    virtual int runArchiveUpdate(Settings& settings, bool composedUrls) = 0;
    virtual int networkListUpdate(Settings& settings, bool moreSources) = 0;
    virtual int folderListUpdate(Settings& settings, bool distribution, bool moreSources) = 0;
};

UpdateMethods& updateMethods();
// Installs `methods`, or the engine's own for null.
void setUpdateMethods(UpdateMethods* methods);
