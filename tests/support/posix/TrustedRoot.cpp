/*
 * Reports success without looking at the path, so true says nothing about the file here.
 */
#include "tests/support/TrustedRoot.h"

bool trustTestRoot(const std::string&) {
    return true;
}
