#pragma once

struct Settings;

// Recognises an archive source: removes a leading "zip-" or "zip--" (any case)
// from `Source` and reports whether archive addresses are composed from the
// source ("zip--"). False, `Source` untouched, for any other source.
bool parseArchivePrefix(Settings& settings, bool& composedUrls);
