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
// list's last-write time. With `madeList`, a list made for the run (the archive
// method's work list), that text stands for the source's list: no file is read
// for it, it has no time, so an installed list that already holds the text is
// left as it is, and a source folder that is not there counts as an empty one
// (the archive method makes its work folder for the first file it extracts).
// 1 on success.
bool folderListUpdate(Cycle& cycle, Settings& settings, bool distribution, bool moreSources,
                      const Str* madeList = nullptr);
