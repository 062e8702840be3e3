#pragma once

class Cycle;
struct Str;
struct Settings;

// The folder method: takes "drweb32.lst" from the `Source` folder, installs it in
// `Destination` and copies every listed file whose installed CRC-32 differs.
// With `distribution` it copies the anti-virus folder (`Source`) on to a further
// folder (`Destination`) instead: the list goes unchanged, and an unreachable
// destination is logged but fails nothing. With `moreSources` a list that cannot be read
// fails without a log line, since another source follows. The report goes to
// the cycle's lists (not in distribution). The installed list takes the source
// list's last-write time, unless `listTimeCounts` is false (a list made for the
// run, as the archive method's work list): then an installed list that already
// holds the text is left as it is. `madeList`, when given, is the source's list
// already in hand, made from the installed list, with a source folder the
// caller has just made or found: no file is read for the list, and both folders
// are looked at without a time limit, as the caller has just used them. 1 on
// success.
bool folderListUpdate(Cycle& cycle, Settings& settings, bool distribution, bool moreSources,
                      bool listTimeCounts = true, const Str* madeList = nullptr);
