#pragma once
#include <string_view>

// The one rule for names that come from outside (an update list, a ZIP archive,
// an archive index) and become a file in a folder here or on a server. Such a
// name must stand for exactly one file directly inside that folder, on every
// system the folder may live on, so it is refused when it
// - is empty, or holds a control character;
// - holds a separator ("\" or "/"), a drive or stream colon, or one of < > " |;
// - ends in a dot or a blank (Windows drops them: "evil.exe." is "evil.exe",
//   and "." and ".." end in a dot);
// - is a device name with or without an extension (CON, PRN, AUX, NUL,
//   COM0-COM9, LPT0-LPT9, CONIN$, CONOUT$, CLOCK$; "nul.txt" is the device too);
// - holds "~" and a digit, the form of a short 8.3 name that may stand for
//   another file of the folder.
// Names are taken literally: a "%" is a character of the name, never the start
// of an escape, so callers that put a name into a URL encode it.

// A name of one file: wildcards are refused too.
bool isSafeFileName(std::string_view name);

// A mask of files in one folder, as a "-" entry names them: "*" and "?" allowed.
bool isSafeFileMask(std::string_view mask);

// Names of files Windows may run or load (programs, libraries, scripts, links,
// installer packages, drivers, and the program's own update copy "*.upd"),
// compared without case.
bool isProgramFileName(std::string_view name);
