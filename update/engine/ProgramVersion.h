#pragma once

// The program's version text as the build made it ("1.1.0", or
// "1.1.0-dev.N.gCOMMIT"). On its own, so a new commit rebuilds one file.
const char* programVersionText();
