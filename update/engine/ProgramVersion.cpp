/*
 * Returns the build's version macro, sparing callers the include of ZolkVersion.h.
 */
#include "update/engine/ProgramVersion.h"

#include "ZolkVersion.h"

const char* programVersionText() {
    return ZOLK_VERSION_TEXT;
}
