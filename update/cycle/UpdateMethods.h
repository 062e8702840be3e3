#pragma once

class Cycle;
struct Settings;

// The update methods the cycle chooses between, and the unpacking library it
// loads around them. The engine runs its own unless it was given others;
// tests give doubles to watch the cycle's choices.
class UpdateMethods {
  public:
    virtual ~UpdateMethods() = default;
    virtual void loadUnpacker(Cycle& cycle) = 0;
    virtual void unloadUnpacker(Cycle& cycle) = 0;
    virtual bool mirrorListUpdate(Cycle& cycle, Settings& settings) = 0;
    virtual bool runArchiveUpdate(Cycle& cycle, Settings& settings, bool composedUrls) = 0;
    virtual bool networkListUpdate(Cycle& cycle, Settings& settings, bool moreSources) = 0;
    virtual bool folderListUpdate(Cycle& cycle, Settings& settings, bool distribution,
                                  bool moreSources) = 0;
};

// The engine's own methods.
UpdateMethods& engineMethods();
