// Command identifiers shared by the menus, the toolbar, the accelerators
// and the context menus. Menu actions carry these numbers so that a
// command is routed and its state updated by number, whichever menu or
// button triggered it.
#pragma once

namespace morvelin::cmd {

// Application and frame.
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57608;
inline constexpr int kFileMru1 = 57616;  // 57616 .. 57619: the four recent files
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kHelpIndex = 57666;
inline constexpr int kHelpUsing = 57667;
inline constexpr int kContextHelp = 57668;
inline constexpr int kHelp = 57669;
inline constexpr int kDefaultHelp = 57670;
inline constexpr int kWindowNew = 57648;
inline constexpr int kWindowArrange = 57649;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTileHorz = 57651;
inline constexpr int kWindowTileVert = 57652;
inline constexpr int kNextPane = 57680;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;

// Editing (program views).
inline constexpr int kEditCut = 57635;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditUndo = 57643;
inline constexpr int kAddModule = 32773;
inline constexpr int kDeleteModule = 32774;
inline constexpr int kAddRepeatingField = 32780;
inline constexpr int kDeleteRepeatingField = 32781;
inline constexpr int kSelectAll = 32815;
inline constexpr int kHideField = 32809;
inline constexpr int kCombineModules = 32798;
inline constexpr int kBreakApart = 32801;
inline constexpr int kRename = 32808;
inline constexpr int kEditSuperModule = 32814;
inline constexpr int kHideInternals = 32816;
inline constexpr int kModuleSpecific = 32838;
inline constexpr int kOnModules = 32836;

// View menu.
inline constexpr int kViewAsNodrel = 32785;
inline constexpr int kViewAsText = 32786;
inline constexpr int kViewAsGraphic = 32787;
inline constexpr int kShowAudio = 32788;
inline constexpr int kShowControl = 32789;
inline constexpr int kShowMisc = 32790;
inline constexpr int kReposition = 32791;
inline constexpr int kShowUnconnects = 32797;
inline constexpr int kZoomIn = 32792;
inline constexpr int kZoomOut = 32793;
inline constexpr int kZoomToFit = 32813;
inline constexpr int kZoomSelected = 32834;
inline constexpr int kUndoTree = 32835;
inline constexpr int kShowLineNumbers = 32851;
// The graphic view's Align commands have no number of their own in the
// menus; these are ours.
inline constexpr int kAlignTop = 32870;
inline constexpr int kAlignLeft = 32871;

// Midi and Preferences.
inline constexpr int kSequenceEnable = 32811;

// A separator row of a menu table.
inline constexpr int kSeparator = -1;

}  // namespace morvelin::cmd
