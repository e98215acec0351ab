// Editing a program as general text: the program's plain Nodrel text, and
// writing an edited text back into the program.
#pragma once

#include <string>

namespace morvelin {

class EditDocument;
class NdrDbase;
class NdrFile;

// The document name of a text made from a program (with its leading
// space) and the name the write-back saves under.
inline constexpr const char* kProgramTextDocName = " UNTITLED.TXT";
inline constexpr const char* kProgramTextSaveName = "UNTITLED.TXT";
inline constexpr const char* kEditingAsTextCaption = "Editing as text";
inline constexpr const char* kSaveTextQuestion =
    "Save changes....?\nAnswering 'yes' may cause the\nloss of graphics and Supermodule\n"
    "information.";
inline constexpr const char* kTextTooLongText =
    "The program text is longer than 63999 characters\nand cannot be edited as text.";
inline constexpr const char* kTextNotReadText =
    "The text holds no module that can be read.\nThe program was not changed.";
// The text editor holds at most this many characters.
inline constexpr size_t kMaxProgramText = 63999;

// The Nodrel text of every module. False (after a box) when it is longer
// than the editor holds; nothing is cut off.
bool ProgramToText(const NdrFile& program, std::string& text);

// Reads the text as Nodrel text; when at least one module was read the
// program's modules are replaced by them, the head and tail found again,
// the connections resolved with reporting, the document marked modified
// and its history cleared. False, with the program untouched, when
// nothing could be read or the text is too long.
bool WriteBackText(const std::string& text, const NdrDbase& db, EditDocument& doc);

}  // namespace morvelin
