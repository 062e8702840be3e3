#pragma once

// The sources offered when the user has chosen none, "|"-joined, in order: two
// HTTP mirrors, two archive sources on the vendor's download server and one
// archive source on its FTP server.
extern const char* const builtinSources;
