// The device operations the user starts: get and send a program, send a
// text, get the module database, get and send the user files and setup.
#pragma once

#include <string>
#include <string_view>

namespace morvelin {

class NdrFile;
class ReplyTarget;
class SysexLink;

inline constexpr const char* kLoadingFromMidiCaption = "Loading file from MIDI";
inline constexpr const char* kChangesLostText = "All changes will be lost. Continue ?";
inline constexpr const char* kDbaseNotWriteableCaption = "Dbase file not writeable";
inline constexpr const char* kCannotProcessFileText = "Cannot process file: ";
inline constexpr std::size_t kMaxProgramText = 60000;
inline constexpr std::size_t kMaxSendText = 63999;

class EditDocument;

inline constexpr const char* kPresetsNotSameText = "Presets not the same";
inline constexpr const char* kUpdatingParametersCaption = "Updating Parameters";
inline constexpr const char* kUpdateParamsGroup = "Update params";

// Update params: the parameter values of a program received from the
// device are put into the document's modules. Both programs are taken as
// lists of modules (top-level modules, the modules inside SuperModules,
// a SuperModule nested in another counting itself as well; comments left
// out); when the lists differ in length or a pair differs in type, the
// box "Presets not the same" ("Updating Parameters") is shown and nothing
// changes. Otherwise every field without a source takes the received
// field's text at the same position, as one undo group. Returns the
// number of fields changed, -1 for a mismatch or an unreadable program.
int UpdateParameters(EditDocument& doc, std::string_view receivedText);

// The text of the box that refuses a program or text beyond the buffer.
std::string TooLongText(std::size_t size, std::size_t limit);

// Before Get: on a modified document the question "Loading file from
// MIDI" (it can be switched off); false when the user answered No.
bool ConfirmGet(bool documentModified);
// Get: code 11, reply expected, the reply to `target`.
int GetProgram(SysexLink& link, ReplyTarget* target);
// Send: the program as plain Nodrel text with code 8 ([Quentara]
// ErrorsOnScreen not 0) or 10, reply expected. A text beyond 60000 bytes
// is refused with a box, never cut.
int SendProgram(SysexLink& link, ReplyTarget* target, const NdrFile& program);
// Send of a general text window: code 10, at most 63999 characters.
int SendText(SysexLink& link, ReplyTarget* target, std::string_view text);
// Get Dbase: code 14, after the writable test of the database file.
int GetDatabase(SysexLink& link);
// Get User Files (16) and Get Setup (18).
int GetUserFiles(SysexLink& link);
int GetSetup(SysexLink& link);
// Send User Files (15) / Send Setup (17) from a chosen file: a path
// containing ".bim" (letter case as written) is sent as one guarded
// block, any other file byte for byte.
int SendDumpFile(SysexLink& link, int code, const std::string& path);
// The same after the open-file dialog; cancel sends nothing (returns 0).
int ChooseAndSendDump(SysexLink& link, int code);

}  // namespace morvelin
