#pragma once

// Message texts: the built-in string table and the active language file.
// (Being filled in; see the texts work.)

// Chooses the language file whose display name is `displayName` ("" or null:
// the built-in texts) and marks the texts for reloading.
void selectLanguage(const char* displayName);

// The text for string `number`: the language file's when it has one (returns 1),
// else the built-in string table's (returns its length; 0 when there is none).
// At most `size` - 1 characters and a terminator go into `buffer`.
int loadText(int number, char* buffer, int size);
