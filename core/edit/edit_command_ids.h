// Command identifiers of the editing commands that the shared command
// table does not list yet. The numbers are those the menus, accelerators
// and the context menu use.
#pragma once

namespace morvelin::editcmd {

inline constexpr int kDeleteKey = 4;  // Delete (accelerator)
inline constexpr int kCtrlA = 32794;  // Ctrl+A (accelerator)
inline constexpr int kAddComment = 32775;
inline constexpr int kRemoveComments = 32852;
inline constexpr int kRemoveCommentsToo = 32776;  // no menu item
inline constexpr int kFind = 32778;               // F2
inline constexpr int kFindNext = 32779;           // F3
inline constexpr int kToggleConnection = 32800;   // Alt+H
inline constexpr int kSetTitleAuthor = 32839;
inline constexpr int kRemoveConstants = 32843;
inline constexpr int kReOrder = 32848;
inline constexpr int kAddRemote = 32831;
inline constexpr int kEditRemote = 32832;  // no menu item
inline constexpr int kHighSampleRates = 32853;
inline constexpr int kNormalSampleRates = 32854;
inline constexpr int kCreateFromFile = 32802;
inline constexpr int kSaveToFile = 32803;
inline constexpr int kAddToLibrary = 32804;

}  // namespace morvelin::editcmd
