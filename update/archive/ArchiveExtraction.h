#pragma once
#include <memory>

#include "core/Str.h"
#include "update/list/ListEditing.h"

class EditableList;
class KeyedEntryList;

// Extraction of one ZIP archive into the archive method's work folder.

// Entry lines kept indexed over several merges: the lines a run collects from
// its archives, one archive after the other, and the work list made from them.
// Each merge is a few lookups, where making the list afresh for every merge
// re-indexed all that was collected before it. Each gives the text
// mergeEntryLines gives (one that would rewrite too much leaves the lines as
// they were). While the lines keep the shape the program writes, a merge is a
// lookup per line (KeyedEntryList); the first merge that leaves the shape
// turns them into an EditableList for good.
class CollectedEntries {
  public:
    explicit CollectedEntries(const Str& text = Str());
    ~CollectedEntries();
    CollectedEntries(const CollectedEntries&) = delete;
    CollectedEntries& operator=(const CollectedEntries&) = delete;

    void merge(const Str& lines, MergeMode mode);
    Str text() const;
    bool empty() const;
    // True while the lines are in the plain shape a keyed list takes
    // (KeyedEntryList), none of their keys twice.
    bool inShape() const { return keyed_ != nullptr; }

  private:
    std::unique_ptr<KeyedEntryList> keyed_; // while in the shape, else null
    std::unique_ptr<EditableList> list_;    // once out of it
};

// Walks the local headers of `archivePath` and extracts, through `unzip`, every non-empty entry
// whose file in `targetFolder` is missing or carries another CRC-32 than the header's; each
// extracted file must then carry that CRC. Entries whose names could leave the folder are neither
// extracted nor listed. The entry lines of the extracted files are merged into `collected` (add or
// replace) once the walk reached the central directory. True then, and true at once when the unzip
// library is not loaded; false when the archive cannot be read (nothing deleted) or is damaged or
// fails to extract (then discardExtraction has run). With `installedFolder`, an entry whose file
// there already carries the header's CRC-32 is listed without being extracted: the installation
// will not need it, so a run in which nothing changed extracts nothing; those CRCs come through
// `states` when given. `targetEmpty`, when given, says whether `targetFolder` is known to hold no
// file yet (as one made by this run before its first extraction): no entry's file is looked for
// there while it is set, and the first extraction clears it.
class FileStateCache;
class UnzipLibrary;
bool extractChangedEntries(const UnzipLibrary& unzip, const char* archivePath,
                           const char* targetFolder, CollectedEntries& collected,
                           const char* installedFolder = nullptr, FileStateCache* states = nullptr,
                           bool* targetEmpty = nullptr);

// Undoes an archive: deletes the files in `extracted` (CR LF separated paths,
// read-only cleared first) and the archive itself, and removes the lines
// `added` for this archive from `collected`, together with any line for the
// same names collected earlier in the run.
void discardExtraction(const char* archivePath, const Str& extracted, CollectedEntries& collected,
                       const Str& added);
