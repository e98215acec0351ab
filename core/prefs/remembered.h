// Remembered folders and window placements.
//
// File dialogs open in the folder where the user last chose a file with
// the same dialog, and some dialogs reopen where they were left and keep
// chosen controls stretched when they are resized. Both memories live in
// settings section [Pallisk], one key per dialog: a folder as plain text,
// a rectangle as "left,top,right,bottom" in screen coordinates.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/program/rect16.h"
#include "core/settings/setting_names.h"
#include "core/ui/ui.h"

namespace morvelin {

// The folder part of a chosen path, without a trailing separator; the
// root folder stays "/" (removing its separator would forget it).
std::string FolderOfPath(const std::string& path);

// The folder a file dialog starts in. Created: the value is read from
// [Pallisk] key (empty when nothing is remembered). Chosen: a confirmed
// path makes its folder the value. Destroyed: the value is written back,
// also when the dialog was cancelled. A folder that no longer exists is
// handed on unchanged: the platform's dialog decides where to start.
class RememberedFolder {
public:
    explicit RememberedFolder(std::string key);
    ~RememberedFolder();
    RememberedFolder(const RememberedFolder&) = delete;
    RememberedFolder& operator=(const RememberedFolder&) = delete;

    const std::string& Key() const { return m_Key; }
    const std::string& Folder() const { return m_Value; }
    // The user confirmed `path` in the dialog.
    void Chosen(const std::string& path);

private:
    std::string m_Key;
    std::string m_Value;
};

// The remembering file dialogs: every file dialog with a [Pallisk] key
// goes through these. The open chooser starts in the remembered folder;
// the save chooser is offered `fileName` in that folder (a `fileName`
// with a folder of its own keeps it). A confirmed choice is remembered.
std::optional<std::string> ChooseRememberedOpenFile(const std::string& key,
                                                    const std::string& title,
                                                    const std::vector<FileFilter>& filters);
std::optional<std::string> ChooseRememberedSaveFile(const std::string& key,
                                                    const std::string& title,
                                                    const std::string& fileName,
                                                    const std::vector<FileFilter>& filters,
                                                    const std::string& defaultExtension);

// The stored form of a rectangle: four decimal numbers separated by ",".
// Missing or non-numeric numbers count as 0; each is cut to 16 bits.
Rect16 ParsePlacement(const std::string& text);
std::string FormatPlacement(const Rect16& rect);

// A remembered rectangle that does not show enough of itself on any of
// today's screens (each given by its usable area) is moved onto the
// nearest one; a rectangle larger than that screen is shrunk to it. A
// rectangle that shows at least kMinVisible units in both directions (or
// all of itself, when smaller) on the screens together is left alone. With no
// screen at all, or an empty rectangle, nothing changes.
inline constexpr int kMinVisible = 32;
Rect16 PlaceOnScreens(const Rect16& rect, const std::vector<Rect16>& screens);

// A window's remembered rectangle and its anchored controls.
class RememberedPlacement {
public:
    struct Anchored {
        int control = 0;
        bool anchorRight = false;
        bool anchorBottom = false;
        int rightDistance = 0;   // client width - the control's right edge
        int bottomDistance = 0;  // client height - the control's bottom edge
    };

    RememberedPlacement() = default;
    // Writes the rectangle when a key was attached.
    ~RememberedPlacement();
    RememberedPlacement(const RememberedPlacement&) = delete;
    RememberedPlacement& operator=(const RememberedPlacement&) = delete;

    // Sets the key and reads the rectangle from [Pallisk] key. When it is
    // empty, `windowRect` (the window's current rectangle) is taken and
    // false returned: the window stays where the platform put it.
    // Otherwise the rectangle, moved onto `screens` when it lies off them,
    // is kept and true returned: the window is to be moved and sized to
    // Rectangle().
    bool Attach(const std::string& key, const Rect16& windowRect,
                const std::vector<Rect16>& screens = {});
    bool Attached() const { return !m_Key.empty(); }
    const std::string& Key() const { return m_Key; }
    const Rect16& Rectangle() const { return m_Rect; }

    // Records a control with its current distances from the client area's
    // right and bottom edges.
    void Anchor(int control, bool anchorRight, bool anchorBottom, const Rect16& controlRect,
                int clientWidth, int clientHeight);
    const std::vector<Anchored>& AnchoredControls() const { return m_Anchored; }

    // The window was moved or resized: the rectangle follows it.
    void WindowChanged(const Rect16& windowRect);
    // Where an anchored control goes in a client area of the given size:
    // its left and top edges stay; with anchor right its right edge keeps
    // its distance from the client's right edge, with anchor bottom its
    // bottom edge likewise.
    static Rect16 AnchoredRect(const Anchored& a, const Rect16& controlRect, int clientWidth,
                               int clientHeight);

    // Writes the rectangle to [Pallisk] key now (also done on destruction).
    void Store() const;
    // Forgets the key: nothing more is written (a window that was never
    // shown has no rectangle of its own to keep).
    void Detach() { m_Key.clear(); }

private:
    std::string m_Key;
    Rect16 m_Rect;
    std::vector<Anchored> m_Anchored;
};

}  // namespace morvelin
