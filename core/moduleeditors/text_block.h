// The text of a TEXTBLOCK module without a window: its stored display
// lines joined into running text, the running text wrapped at 39 columns
// with soft breaks (CR CR LF) for the edit box, unwrapped for the
// clipboard or for splitting, cut into display lines again and stored
// back into the module's repeated text field, adding and removing repeats.
#pragma once

#include <string>
#include <vector>

namespace morvelin {

class Module;

inline constexpr int kTextWrapWidth = 39;
inline constexpr int kParagraphLineLength = 32;
inline constexpr int kMaxTextLines = 128;
inline constexpr const char* kTextBlockCaption = "Edit Module Text";
inline constexpr const char* kChangeTextblockGroup = "change Textblock";
inline constexpr const char* kTextModuleEditingGroup = "Text Module editing";
inline constexpr const char* kTooManyLinesText =
    "The text is longer than 128 display lines.\nShorten it; nothing has been stored.";

// The values of the module's repeated text fields, in field order (at most
// 128).
std::vector<std::string> ReadTextLines(const Module& module);
// Running text from stored lines (not yet wrapped).
std::string JoinLines(const std::vector<std::string>& lines);
// Drops old soft breaks and inserts new ones at 39 columns. Each position
// in `carets` (indices into `text`) moves with the text.
std::string WrapText(const std::string& text, std::vector<size_t>* carets = nullptr);
// Soft breaks become nothing (clipboard) or a single CR (splitting).
// Positions in `carets` move with the text.
std::string UnwrapText(const std::string& text, bool toCr, std::vector<size_t>* carets = nullptr);
// The display lines of a box text: wrapped again, soft breaks turned into
// CRs, cut at every CR, trailing blanks and control characters removed.
std::vector<std::string> SplitLines(const std::string& boxText);
// The text the edit box shows when the editor opens.
std::string TextBlockDisplayText(const Module& module);
// Stores the lines: the module ends with exactly one repeat per line.
// False (after a box, nothing stored) when there are more than 128 lines.
bool StoreTextLines(Module& module, const std::vector<std::string>& lines);

}  // namespace morvelin
