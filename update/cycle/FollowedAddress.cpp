/*
 * Decides by scheme alone whether an address received from the network may be followed, and logs
 * each refusal of a non-null address with a text for its reason.
 */
#include "update/cycle/FollowedAddress.h"

#include <cstring>
#include <string>

#include "core/CaseFold.h"
#include "core/texts/Texts.h"
#include "update/log/Log.h"

namespace {

bool hasScheme(const char* address, const char* scheme) {
    std::size_t n = std::strlen(scheme);
    return std::strlen(address) > n && CaseFold::instance().equal(address, scheme, n);
}

void logRefusal(UpdateLog& log, int textNumber, const char* address) {
    std::string line = loadedText(textNumber) + stripCredentials(address).text();
    log.event(LogKind::text, line.c_str(), 0, nullptr);
}

} // namespace

bool isHttpsAddress(const char* address) {
    return address && hasScheme(address, "https://");
}

bool mayFollowAddress(UpdateLog& log, const char* address, bool belowHttps) {
    if (!address) return false;
    bool https = isHttpsAddress(address);
    if (!https && !hasScheme(address, "http://") && !hasScheme(address, "ftp://")) {
        logRefusal(log, 1140, address);
        return false;
    }
    // Only http and ftp addresses can still fail here, as other schemes were refused above with
    // their own text.
    if (belowHttps && !https) {
        logRefusal(log, 1141, address);
        return false;
    }
    return true;
}
