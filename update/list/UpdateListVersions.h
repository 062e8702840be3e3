#pragma once
#include <cstdint>

struct Settings;

// Which anti-virus version a base or archive name belongs to, from names such as
// drw44401.vdb or drw45002.zip: "drw", three digits of version (444 for 4.44),
// two digits of sequence number. `DrWebVer` holds the installed version; with no
// leading digit there, every name passes both rules, as do names of other forms.
class VersionRules {
  public:
    explicit VersionRules(const Settings& settings);

    // A name of another version than the installed one, while old bases are not kept.
    bool isOtherVersionArchive(const char* name) const;
    // With "SkipFirstBase": a name of an older version, or of a newer one whose
    // sequence number is still below "SkipFirstBefore" while old bases are kept.
    bool isEarlyNewVersionArchive(const char* name) const;

  private:
    bool known_ = false;
    std::uint32_t installed_ = 0;
    bool saveOldBases_;
    bool skipFirstBase_;
    std::int32_t skipFirstBefore_;
};

bool isOtherVersionArchive(const Settings& settings, const char* name);
bool isEarlyNewVersionArchive(const Settings& settings, const char* name);
