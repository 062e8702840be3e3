#pragma once
#include "core/Str.h"

class EditableList;
class UpdateLog;

// The file commands of the program list. `folder` is the anti-virus folder;
// `listed` and `updated` are the cycle's reports of listed and replaced files;
// `section` collects the block's "[Zolk.lst]" lines.

// Copies every file matching `mask` (relative to `folder`) into `folder` and
// records it with its CRC-32; a file whose CRC the intact entries do not hold
// is added to `updated` and logged to `log`. The running executable is put in
// as "Zolk.upd" instead.
void copyByMask(UpdateLog& log, const char* mask, const char* folder, Str& listed, Str& updated,
                EditableList& section, const Str& intact);

// Puts the running executable into `folder` as "Zolk.upd", unless the copy
// there is of a higher or unknown version, the same, or newer. True on success
// (also when nothing had to be copied).
bool copySelfAsUpdate(const char* folder);

// Deletes every file matching `mask` (relative to `folder`), takes the deleted
// names out of the reports, and records "-mask,".
void deleteByMask(const char* mask, const char* folder, Str& listed, Str& updated,
                  EditableList& section);
