// trust_test_root CA.crt: adds a PEM root certificate to the local machine's
// root store; exit code 0 when it is there.
#include <cstdio>

#include "tests/support/TrustedRoot.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trust_test_root CA.crt\n");
        return 2;
    }
    if (!trustTestRoot(argv[1])) {
        std::fprintf(stderr, "trust_test_root: %s not added\n", argv[1]);
        return 1;
    }
    return 0;
}
