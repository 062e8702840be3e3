#pragma once

class UpdateLog;

// Addresses that reach a cycle from the network (the entries of the anti-virus
// mirror list "update.drl", which a fetched list may replace, and the links of
// an archive index) lead only to another server: an "http://", "https://" or
// "ftp://" address. Folders, network shares and the "zip-" forms stay what the
// administrator writes into the settings or "Zolk.drl". Below an https source
// only "https://" addresses are followed, so that what came encrypted never
// goes on in the clear. Refused addresses are logged to `log` (without
// credentials).
bool mayFollowAddress(UpdateLog& log, const char* address, bool belowHttps);

// Whether `address` is an "https://" address (any case).
bool isHttpsAddress(const char* address);
