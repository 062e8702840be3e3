#pragma once
#include <windows.h>

#include "settings/Settings.h"

// With "UseLocks" exactly "1": shortens the edit `editId` of `page` by its
// height and puts a square button `buttonId` with the lock picture in the
// freed place. Pressing it scrambles the credentials in the address.
void addLockButton(HWND page, int editId, int buttonId, const Settings& settings);

// Lets the address edit `editId` of `page` hold no more than its settings
// field (259 characters), so Apply never cuts what the user typed.
void limitAddressEdit(HWND page, int editId);

// True when the address a lock button made still fits its field; otherwise
// tells the user in a message box and returns false: the edit keeps its text.
bool lockedAddressFits(HWND page, const Str& address);
