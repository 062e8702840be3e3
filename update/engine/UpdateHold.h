#pragma once

// The hold a rollback puts on automatic updates: the periodic cycles and the
// start-up update do not run while it holds, so the next cycle does not fetch
// the base that was just backed out. A manual update releases it, and so does
// a change of the settings file ("Zolk.ini" of the configuration folder): the
// hold records the file's last-write time and holds only while it is the same.
// Kept as "Zolk.hold" beside "Zolk.ini", so it outlasts a restart; a file that
// is not exactly what holdUpdates writes holds nothing.
//
// The file is the only state: any thread may ask, the front end's thread holds
// and releases.
bool updatesHeld();
bool holdUpdates();
void releaseUpdateHold();
