/*
 * Defines the report texts, and a settings pointer that starts null.
 */
#include "update/UpdateReport.h"

Str listedFiles;
Str updatedFiles;
std::atomic<Settings*> cycleSettings{nullptr};
