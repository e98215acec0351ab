// Editing a SuperModule in a window of its own, without the window: the
// program the window shows is made from a copy of the SuperModule, broken
// apart between a head and a tail of its own; closing the window with
// "Save changes" rebuilds the SuperModule from that program and puts it in
// place of the old one, with every outside connection made again by the
// fields' identity numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvelin {

class NdrFile;
class SModule;

inline constexpr const char* kEditingSuperModuleTitle = "Editing SuperModule ";
inline constexpr const char* kSuperModuleEditorCaption = "SuperModule Editor";
inline constexpr const char* kGraphicEditingCaption = "Graphically editing a SuperModule";
inline constexpr const char* kGraphicEditingText =
    "(Information)\nDotted connections are normally hidden\nSolid connections have external "
    "connects";
inline constexpr const char* kTextEditingCaption = "Text editing a SuperModule";
inline constexpr const char* kTextEditingText =
    "(Information)\nGrayed connections are normally hidden";
// The undo group of the commit in the parent document.
inline constexpr const char* kCommitSuperModuleGroup = "Edit SuperModule";

// An input of the SuperModule fed from outside it.
struct ExternalLink {
    uint32_t inner = 0;   // identity number of the input
    uint32_t source = 0;  // identity number of its source outside
    bool real = false;    // the source is not one of the head's constants
    // The input's text in the parent program ("adc-left"): the window
    // shows it in place of the null source that feeds the input inside.
    std::string shown;
};

// "Save changes to "name" ?"
std::string SaveSuperModuleQuestion(const SModule& smod);

// Fills `editor` (an empty program) with the inside of `smod`, which is a
// module of `parent`: a new program named after it, with the parent's view
// mode and the SuperModule's zoom, holding a broken-apart copy between
// its head and tail. Outputs used outside are flagged outside-connected;
// inputs fed from outside are recorded in `links`, flagged (external too
// when the source is a real one) and fed by the new program's null source
// of their kind. Records nothing for Undo.
bool FillSuperModuleEditor(const SModule& smod, const NdrFile& parent, NdrFile& editor,
                           std::vector<ExternalLink>& links);

// Rebuilds the SuperModule `smod` of `parent` from the modules of `editor`
// (without its head and tail) and puts the new one in its place, in one
// undo group of the parent ("Edit SuperModule"): name, instance name,
// description and substitutions come from `smod`, the zoom from the
// editor, inner places are kept; every input of the parent fed by a field
// of `smod` is fed by the field of the new one with the same identity
// number, the recorded external connections are made again, inputs fed by
// the editor's head are fed by the parent's head output of the same name.
// The editor's modules move into the new SuperModule. Returns it, or
// nullptr (nothing changed) when `smod` is no longer in `parent`.
SModule* CommitSuperModuleEditor(NdrFile& parent, SModule* smod, NdrFile& editor,
                                 const std::vector<ExternalLink>& links);

}  // namespace morvelin
