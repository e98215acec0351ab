// Cut, Copy and Paste of the program views. The clipboard carries plain
// text and the private format "Nodrel Module": bytes 0-1 the length N
// (unsigned 16-bit, little-endian), then N bytes of a stored program
// titled "clip copy" holding the copied modules between a head and a tail.
#pragma once

#include <string>
#include <vector>

#include "core/edit/edit_context.h"

namespace morvelin {

class Module;

inline constexpr const char* kClipFormat = "Nodrel Module";
inline constexpr const char* kClipProgramTitle = "clip copy";
inline constexpr const char* kPasteModuleGroup = "Paste Module";
inline constexpr const char* kCannotPasteCaption = "Cannot Paste";
inline constexpr const char* kCannotPasteFieldText = "Cannot paste to this kind of field";
inline constexpr const char* kNoClipboardDataText = "Cannot get Clipboard data";
inline constexpr const char* kBadClipboardText = "Bad Clipboard Text";
inline constexpr const char* kBadClipboardDataText = "Bad Clipboard Data";
inline constexpr const char* kUnknownClipFormatText = "Cannot paste this clipboard format";
inline constexpr const char* kHeadIntoProgramText =
    "Cannot paste file with HEAD into existing file\ndeselect all and repeat";
inline constexpr const char* kPasteProgramQuestion =
    "This operation will delete the current document.\nContinue ?";
inline constexpr const char* kPasteProgramCaption = "Paste nodrel";
inline constexpr const char* kCannotCopyCaption = "Cannot Copy";
inline constexpr const char* kCopyTooLargeText =
    "The selected modules are too large to copy as modules\n"
    "(more than 65535 bytes when stored).\nNothing was copied.";
// The length word limits a stored program on the clipboard to this size.
inline constexpr size_t kMaxClipProgram = 65535;

bool CanCopy(const EditContext& ctx);
bool CanCut(const EditContext& ctx);
bool CanPaste(const EditContext& ctx);

// True when data was put on the clipboard.
bool Copy(EditContext& ctx);
// Copy, then delete the selected modules as Delete Module does.
bool Cut(EditContext& ctx);
// Field paste or module paste; false when nothing was pasted.
bool Paste(EditContext& ctx);

// The "Nodrel Module" block of the modules (top-level modules of
// `program`, in that order). The modules are lent to a scratch program
// only while it is stored and are back in place afterwards. False, with
// nothing in `block`, when the stored program would not fit the block;
// `error` then tells why.
bool MakeClipBlock(NdrFile& program, const std::vector<Module*>& modules, std::string& block,
                   std::string& error);
// Loads a block into `scratch` (emptied first). False, with the reason,
// when the block is shorter than its length word says or cannot be read.
bool ReadClipBlock(const std::string& block, NdrFile& scratch, std::string& error);

}  // namespace morvelin
