#include "update/ProgramList.h"

// The program list is not processed yet: nothing is collected and nothing runs.
void readIntactEntries(const Settings&, Str& intact) { intact.release(); }

void runProgramList(Settings&, const Str&, const Str&, const Str&) {}
