#pragma once
#include <windows.h>

#include "settings/Settings.h"

// With "UseLocks" exactly "1": shortens the edit `editId` of `page` by its
// height and puts a square button `buttonId` with the lock picture in the
// freed place. Pressing it scrambles the credentials in the address.
void addLockButton(HWND page, int editId, int buttonId, const Settings& settings);
