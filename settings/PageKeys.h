#pragma once
#include "settings/Settings.h"

// The keys each page of the settings dialog owns. A page's apply changes only
// these, on top of what the file holds at that moment, so values that another
// page or the update thread saved meanwhile survive.
enum class SettingsPage { main = 0, more = 1, distribution = 2, log = 3 };

// Copies the keys of `page` from `from` into `to`.
void copyPageKeys(SettingsPage page, const Settings& from, Settings& to);

// Loads the settings file (null: the default file) without the command-line
// switches, takes the keys of `page` from `edited` and saves it. Returns what
// saveSettings returns.
bool savePageKeys(SettingsPage page, const Settings& edited, const char* fileName = nullptr);
