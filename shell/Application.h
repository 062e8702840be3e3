#pragma once

// Runs the program once the process entry has set up the process-wide values
// (module path, arguments, configuration folder). Returns the process exit code.
int runApplication();
