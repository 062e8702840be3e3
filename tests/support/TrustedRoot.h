#pragma once
#include <string>

// Makes the test CA's root certificate (a PEM file) trusted for this machine's
// TLS checks. Windows (wine's prefix): added to the local machine's root
// store, where the program's chain check looks. Natively nothing is written:
// the tests name the file in SSL_CERT_FILE. False when it could not be done.
bool trustTestRoot(const std::string& pemPath);
