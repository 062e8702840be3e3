#pragma once
#include <string>
#include <vector>

#include "core/Str.h"

// Message texts: the built-in string table and the active language file.
//
// A language file is a cp1251 text beside the executable, named "*.lng", that
// begins at its first byte with the header "[Zolk.Language.File]" (any case)
// and holds CR LF separated lines:
//
//   [Zolk.Language.File]
//   Language=English
//   1112=Zolk loaded
//   1107=records |download error|...|
//
// "Language" names the file for the Language setting; a number line replaces
// the text of that string, dialog control or menu command.
//
// Threads: any thread may choose a language or look a text up. The active
// language is one immutable table that a choice replaces whole, so a lookup
// that overlaps a change sees either the old language or the new one.

// The most of a language file's text that is kept; a longer file is cut to the
// first languageTextSize - 1 bytes.
constexpr int languageTextSize = 16384;

// The header every language file starts with.
inline constexpr const char* languageHeader = "[Zolk.Language.File]";

// Chooses the language file whose display name is `displayName` exactly
// ("" or null: the built-in texts) and marks the texts for reloading.
void selectLanguage(const char* displayName);

// Full path of the chosen language file; empty for the built-in texts.
Str chosenLanguageFile();

// The active language file's text for `number` (a string, dialog control or
// menu command number). 1 and the text when the file has an entry for it; 0
// and `out` untouched otherwise.
int lookupLanguageText(int number, Str& out);

// The text for string `number`: the language file's when it has one (returns 1),
// else the built-in string table's (returns its length; 0 when there is none).
// At most `size` - 1 characters and a terminator go into `buffer`.
int loadText(int number, char* buffer, int size);

// The same text whole (up to 511 characters), for a log line built around it.
std::string loadedText(int number);

// The display name of a language file's text: the trimmed "Language" value, or
// empty when the text does not begin with the header.
Str languageDisplayName(const Str& fileText);

// The display names for the language list, in the order the file search
// returns the files: every valid language file with a non-empty name, leaving
// out a name when one already listed begins with it (ignoring case), as the
// list box's own search would find it.
std::vector<Str> languageNames();
