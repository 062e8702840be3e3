#pragma once

// Authenticode checks for a program file delivered as an update.

enum class SignatureVerdict {
    unsigned_, // the running program carries no signature: no check applies
    trusted,   // the update's signature verifies and its signer is the running program's
    refused,   // the running program is signed and the update is not acceptable
};

// Judges `update` against the running program `running`. `reason` receives the
// number of the log text (string table) when the update is refused.
SignatureVerdict judgeUpdateSignature(const char* running, const char* update, int& reason);
