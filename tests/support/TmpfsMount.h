#pragma once
// Natively: a small tmpfs mounted over a test's folder, so a test can fill a
// volume. Mounting needs root; mounted() says whether it worked.
#ifndef _WIN32
#include <cstdlib>
#include <string>
#include <sys/mount.h>

class TmpfsMount {
  public:
    TmpfsMount(const std::string& folder, const std::string& size) : folder_(folder) {
        std::string options = "size=" + size;
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~TmpfsMount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool mounted() const { return mounted_; }

  private:
    std::string folder_;
    bool mounted_ = false;
};
#endif
