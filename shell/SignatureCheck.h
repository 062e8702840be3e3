#pragma once
#include <windows.h>

// Authenticode checks for a program file delivered as an update.

enum class SignatureVerdict {
    unsigned_, // the running program carries no signature: no check applies
    trusted,   // the update's signature verifies and its signer is the running program's
    refused,   // the running program is signed and the update is not acceptable
};

// Judges the update `updatePath`, read through `updateFile` (open for reading),
// against the running program `running`. The update's certificates are checked
// for revocation as far as the system has revocation data at hand, without
// fetching any. `reason` receives the number of the log text (string table)
// when the update is refused.
SignatureVerdict judgeUpdateSignature(const char* running, const char* updatePath,
                                      HANDLE updateFile, int& reason);
