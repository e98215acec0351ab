// Reading and writing the program of a document: Open, Load received
// text and Save document, with their messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvelin {

class DocumentState;
class NdrFile;

inline constexpr const char* kCannotBackupCaption = "Cannot make backup";

// Open document (path), once a database is loaded: " SUPERMOD" (letter
// case ignored) leaves the program empty; any other path is read by the
// Nodrel reader and its connections are resolved; a program without
// places whose references all resolve takes the graphic view mode when
// programs open as a graphic (the default view mode), whatever "as Nodrel"
// left in the settings. A file that cannot be read shows the error box
// "Cannot open file" with the path. Nothing is recorded for undo.
bool OpenProgramFile(NdrFile& program, const std::string& path);

// Load received text: the path name becomes "untitled.ndr", every module
// is deleted and the text (up to a zero byte, as the device sends it) is
// read as Nodrel text; its connections are resolved when that succeeds.
bool LoadReceivedProgram(DocumentState& state, NdrFile& program, std::string_view text);

// Save document (path): the writable test ("Cannot write to file"), the
// backup of an existing file, then the Nodrel writer (plain or extended
// form by the extension). True when the file was written.
bool SaveProgramFile(NdrFile& program, const std::string& path);

// What a document knows of its file on disk, to tell whether someone else
// changed it: whether it exists, its size, its modification time and a
// hash of its bytes.
struct DiskStamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    size_t hash = 0;
    bool operator==(const DiskStamp&) const = default;
};
// The stamp of the file as it is now (a file that cannot be read as a
// regular file counts as not there).
DiskStamp StampOnDisk(const std::string& path);

inline constexpr const char* kChangedOnDiskCaption = "File changed on disk";
// Before a save replaces the file the document was read from or last
// saved to: when the file on disk is no longer as `known` says (changed,
// replaced or removed by another program or editor), asks whether to
// replace it anyway. True when the save may go on.
bool MayReplaceFileOnDisk(const std::string& path, const DiskStamp& known);

}  // namespace morvelin
