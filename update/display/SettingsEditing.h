#pragma once
#include <string>
#include <vector>

#include "core/Str.h"

// The rules the settings dialog applies to what the user types and to the
// lists it shows; kept apart from the windows so they hold on every system.

// The items of a joined text (`separator` between them), each trimmed of
// blanks and control characters; empty items and items equal to an earlier
// one without regard to case are left out.
std::vector<std::string> joinedItems(const char* text, const char* separator);

// A further destination typed by the user: trimmed; refused when empty or
// when it holds a "|" (the separator of "Destinations"). An address must be an
// "ftp" URL; anything else must be a folder that answers within a second.
// True and the trimmed entry when accepted, else false.
bool acceptDestinationEntry(const char* typed, std::string& entry);

// The lock button of the source field: scrambles the user name and password
// of the URL in `source`, keeping a leading "zip-" or "zip--" (any case) as it
// is. 1 when the text changed.
int scrambleSourceCredentials(Str& source);
