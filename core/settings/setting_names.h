// Every section and key of the settings file, by name. Code that reads or
// writes a setting takes its names from here, so the file's layout can be
// read in one place and a name cannot be misspelt in another.
#pragma once

namespace morvelin {

// clang-format off
// [Quentara]: the editor's general switches.
inline constexpr const char* kQuentaraSection    = "Quentara";
inline constexpr const char* kEmodeKey           = "emode";        // Add Operator starts on the groups
inline constexpr const char* kOldHeadKey         = "OldHead";      // not 0: programs keep the old head
inline constexpr const char* kLineNumbersKey     = "LineNumbers";  // the text view numbers its lines
inline constexpr const char* kBubbleKey          = "bubble";       // 0: no help bubbles in the text view
inline constexpr const char* kErrorsOnScreenKey  = "ErrorsOnScreen"; // the code a program is sent with

// [Mode]: what the editor offers.
inline constexpr const char* kModeSection        = "Mode";
inline constexpr const char* kSampleModeKey      = "SampleMode";
inline constexpr const char* kMaxChannelsKey     = "maxChannels";  // pass-through channels added to the database
inline constexpr const char* kUse3DKey           = "Use3D";
inline constexpr const char* kTextOnlyKey        = "TextOnly";
inline constexpr const char* kViewTextKey        = "ViewText";     // View as Text is offered
inline constexpr const char* kShowUndoTreeKey    = "ShowUndoTree"; // the undo tree is offered
inline constexpr const char* kSequenceEnableKey  = "SequenceEnable";
inline constexpr const char* kAutosaveSecondsKey = "AutosaveSeconds"; // recovery copies; 0 turns them off

// [Views]: how a program is shown.
inline constexpr const char* kViewsSection       = "Views";
inline constexpr const char* kViewModeKey        = "mode";
inline constexpr const char* kShowOutputsKey     = "outs";

// [Display]
inline constexpr const char* kDisplaySection     = "Display";
inline constexpr const char* kSysBackColourKey   = "SysBackColour";

// [Filenames]
inline constexpr const char* kFilenamesSection   = "Filenames";
inline constexpr const char* kModuleDbaseKey     = "Module Dbase";

// [OpDialog]: the Add Operator dialog's last choice.
inline constexpr const char* kOpDialogSection    = "OpDialog";
inline constexpr const char* kLastGroupKey       = "lastGroup";
inline constexpr const char* kLastOpKey          = "lastOp";

// [NodrelFont], [GraphicsFont]: the views' fonts.
inline constexpr const char* kNodrelFontSection  = "NodrelFont";
inline constexpr const char* kGraphicsFontSection = "GraphicsFont";
inline constexpr const char* kFaceNameKey        = "FaceName";
inline constexpr const char* kDefaultHeightKey   = "DefaultHeight";

// [Colours]: one key per drawing colour (named in the colour table).
inline constexpr const char* kColoursSection     = "Colours";

// [Help Dialogs]: one key per caption of a box the user asked not to see
// again.
inline constexpr const char* kHelpDialogsSection = "Help Dialogs";

// [Recent File List]: keys "File1", "File2", ...
inline constexpr const char* kRecentFileSection  = "Recent File List";
inline constexpr const char* kRecentFileKeyPrefix = "File";

// [Pallisk]: remembered folders of file dialogs and placements of
// dialogs, one key per dialog.
inline constexpr const char* kPlacementSection   = "Pallisk";
inline constexpr const char* kOpenFileFolderKey  = "OpenFile";
inline constexpr const char* kBinaryOpenFolderKey = "BinaryOpen";
inline constexpr const char* kSmodCreateFolderKey = "Smodcreate";
inline constexpr const char* kSmodSaveFolderKey  = "Smodsave";
inline constexpr const char* kExportPictureFolderKey = "ExportPicture";
inline constexpr const char* kInputDlgPlacementKey = "InputDlg";
inline constexpr const char* kOpDialogPlacementKey = "OpDialog";
inline constexpr const char* kTextDialogPlacementKey = "TextDialog";
inline constexpr const char* kSpecDialogPlacementKey = "SpecDialog";

// [Print]: File ▸ Print Setup's paper, orientation and margins (mm).
inline constexpr const char* kPrintSection       = "Print";
inline constexpr const char* kPaperKey           = "Paper";        // "A4", "Letter", ...
inline constexpr const char* kOrientationKey     = "Orientation";  // 0 portrait, 1 landscape
inline constexpr const char* kMarginLeftKey      = "MarginLeft";
inline constexpr const char* kMarginTopKey       = "MarginTop";
inline constexpr const char* kMarginRightKey     = "MarginRight";
inline constexpr const char* kMarginBottomKey    = "MarginBottom";

// [Library]: where the SuperModule library lives.
inline constexpr const char* kLibrarySection     = "Library";
inline constexpr const char* kLibraryKey         = "Library";      // the library file; its folder holds the components
// [Drivers], [Midi], [Midi Device Config], [Serial]: the device link
// (read in one place, LinkSettings in core/comms/link_settings.h).
inline constexpr const char* kDriversSection     = "Drivers";
inline constexpr const char* kCommNameKey        = "CommName";     // the transport: 0 MIDI, 1 Serial, 2 To file
inline constexpr const char* kMidiIdKey          = "MIDI ID";      // the device address
inline constexpr const char* kMidiInKey          = "MIDI In";      // the MIDI port listened to
inline constexpr const char* kMidiOutKey         = "MIDI Out";     // the MIDI port sent to
inline constexpr const char* kMidiSystemKey      = "MIDI System";  // "ALSA", "JACK", or empty: ALSA where it opens
inline constexpr const char* kMidiSection        = "Midi";
inline constexpr const char* kSendBufferSizeKey  = "SendBufferSize"; // bytes of one piece sent
inline constexpr const char* kReplyTimeoutKey    = "ReplyTimeout"; // seconds; 0: never
inline constexpr const char* kControllersKey     = "Controllers";  // the controller windows open at exit
inline constexpr const char* kMidiDeviceConfigSection = "Midi Device Config";
inline constexpr const char* kSizeInBuffersKey   = "SizeInBuffers"; // bytes of one received block
inline constexpr const char* kSerialSection      = "Serial";
inline constexpr const char* kSerialPortKey      = "port";
inline constexpr const char* kSerialBaudKey      = "baud";
inline constexpr const char* kSerialDataBitsKey  = "databits";
inline constexpr const char* kSerialStopBitsKey  = "stopbits";
inline constexpr const char* kSerialParityKey    = "parity";
inline constexpr const char* kSerialFlowControlKey = "flowcontrol";

// [Keys]: a command's keys chosen by the user, keyed by the command's id
// ("57603=Ctrl+S"); keys joined by '|', an empty value for none.
inline constexpr const char* kKeysSection        = "Keys";
// clang-format on

}  // namespace morvelin
