/*
 * Builds one security descriptor from an SDDL string and keeps it, with the attributes that point
 * to it, until the object is destroyed. The constructor asks tokenUserSid for the account's SID
 * and uses the owner-rights entry (OW) when that fails. The pointer from attributes() leads into
 * the object, so the object must outlive the call that uses it.
 */
#include "shell/ControlSecurity.h"

#include <sddl.h>

#include <cstdio>
#include <memory>

#include "shell/Handles.h"
#include "shell/ShellState.h"

namespace {

// The string form of the process token's user SID; empty when unknown.
bool tokenUserSid(char* out, int size) {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    OwnedHandle token(raw);
    DWORD needed = 0;
    // Called without a buffer, this fails but sets the size that the second call needs.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[needed]);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.get(), needed, &needed)) return false;
    char* text = nullptr;
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text))
        return false;
    // 200 characters hold the longest SID: "S-1-", up to 15 digits of authority and 15
    // sub-authorities of 11 characters make 184.
    lstrcpynA(out, text, size);
    LocalFree(text);
    return true;
}

} // namespace

ControlSecurity::ControlSecurity(DWORD everyoneRights) {
    if (windows9x()) return;
    char creator[200];
    char sddl[400];
    // Protected DACL: SYSTEM and the creator full control, Everyone the given
    // rights and nothing more (no changing the security, no taking ownership).
    if (tokenUserSid(creator, sizeof creator))
        std::snprintf(sddl, sizeof sddl, "D:P(A;;GA;;;SY)(A;;GA;;;%s)(A;;0x%lx;;;WD)", creator,
                      static_cast<unsigned long>(everyoneRights));
    else
        std::snprintf(sddl, sizeof sddl, "D:P(A;;GA;;;SY)(A;;GA;;;OW)(A;;0x%lx;;;WD)",
                      static_cast<unsigned long>(everyoneRights));
    // With EVENT_MODIFY_STATE as the rights, the last entry reads (A;;0x2;;;WD).
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor_,
                                                              nullptr))
        descriptor_ = nullptr;
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
}

ControlSecurity::~ControlSecurity() {
    if (descriptor_) LocalFree(descriptor_);
}
