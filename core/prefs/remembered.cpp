/*
 * Remembers folders and window rectangles between runs as text in the placement section of the
 * settings. A RememberedFolder reads its value when built and writes it back when destroyed; the
 * two file choosers each hold one around their dialog. A RememberedPlacement is attached to a key,
 * follows the window's rectangle and stores the last one when it goes. A stored rectangle is
 * parsed and then fitted to the present screens, so a window left on a screen that is gone comes
 * back into view.
 */
#include "core/prefs/remembered.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <utility>

#include "core/settings/settings.h"

namespace morvelin {

std::string FolderOfPath(const std::string& path) {
    const std::filesystem::path p(path);
    std::string folder = p.parent_path().string();
    // Trailing separators are cut, but a single one is left, as it is the root folder itself.
    while (folder.size() > 1 && folder.back() == std::filesystem::path::preferred_separator)
        folder.pop_back();
    return folder;
}

RememberedFolder::RememberedFolder(std::string key)
    : m_Key(std::move(key)), m_Value(ReadTextSetting(kPlacementSection, m_Key, "")) {}

// Writes even when nothing was chosen; the value is then the one read at the start.
RememberedFolder::~RememberedFolder() { WriteTextSetting(kPlacementSection, m_Key, m_Value); }

void RememberedFolder::Chosen(const std::string& path) {
    const std::string folder = FolderOfPath(path);
    // A bare file name has no folder part, and then the earlier folder is kept.
    if (!folder.empty()) m_Value = folder;
}

std::optional<std::string> ChooseRememberedOpenFile(const std::string& key,
                                                    const std::string& title,
                                                    const std::vector<FileFilter>& filters) {
    // Lives until the function returns, so the folder is stored on leaving, after Chosen has had
    // its say.
    RememberedFolder folder(key);
    std::optional<std::string> path = ui().chooseOpenFile(title, folder.Folder(), filters);
    if (path) folder.Chosen(*path);
    return path;
}

std::optional<std::string> ChooseRememberedSaveFile(const std::string& key,
                                                    const std::string& title,
                                                    const std::string& fileName,
                                                    const std::vector<FileFilter>& filters,
                                                    const std::string& defaultExtension) {
    RememberedFolder folder(key);
    std::string offered = fileName;
    // The remembered folder is put only before a bare name; a name that brings its own folder is
    // offered unchanged.
    if (!folder.Folder().empty() && std::filesystem::path(fileName).parent_path().empty())
        offered = (std::filesystem::path(folder.Folder()) / fileName).string();
    std::optional<std::string> path =
        ui().chooseSaveFile(title, offered, filters, defaultExtension);
    if (path) folder.Chosen(*path);
    return path;
}

namespace {

// One number of the stored form: blanks, an optional sign and the leading
// digits; anything else reads 0. Cut to 16 bits, wrapping, like every
// other 16-bit setting.
int16_t parseNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        v = v * 10 + (text[i] - '0');
        // Keeps a long run of digits from overflowing before the cut to 16 bits.
        if (v > INT_MAX) v = INT_MAX;
    }
    if (negative) v = -v;
    // Keeps the low 16 bits: 70000 becomes 70000 - 65536 = 4464, and -70000 becomes -4464.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF));
}

int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// How far apart two rectangles are (0 when they overlap or touch).
long long distance(const Rect16& a, const Rect16& b) {
    // At most one of the two differences is positive, the gap on the side where `b` lies: with
    // a.right 100 and b.left 130 it is 30. The result stays squared, which is enough for
    // comparing, and needs 64 bits as gaps can reach 65535.
    const long long dx = std::max({0, int(b.left) - int(a.right), int(a.left) - int(b.right)});
    const long long dy = std::max({0, int(b.top) - int(a.bottom), int(a.top) - int(b.bottom)});
    return dx * dx + dy * dy;
}

// The length of the union of the intervals [first, second).
int coveredLength(std::vector<std::pair<int, int>> parts) {
    std::sort(parts.begin(), parts.end());
    int length = 0, end = INT_MIN;
    for (const auto& [from, to] : parts) {
        const int start = std::max(from, end);
        if (to > start) length += to - start;
        end = std::max(end, to);
    }
    return length;
}

// Whether enough of the rectangle shows on the screens together: across
// and down, the parts on the screens it meets cover at least kMinVisible
// (or all of a smaller side). A small window across the line between two
// screens shows whole, though neither holds enough of it alone.
bool showsEnough(const Rect16& r, const std::vector<Rect16>& screens) {
    std::vector<std::pair<int, int>> across, down;
    for (const Rect16& s : screens) {
        const int l = std::max(int(r.left), int(s.left)), rr = std::min(int(r.right), int(s.right));
        const int t = std::max(int(r.top), int(s.top)), b = std::min(int(r.bottom), int(s.bottom));
        // A screen has to overlap the rectangle in both directions; one that merely lines up with
        // it across or down must not add to the cover.
        if (s.isEmpty() || rr <= l || b <= t) continue;
        across.push_back({l, rr});
        down.push_back({t, b});
    }
    if (across.empty()) return false;
    return coveredLength(across) >= std::min(kMinVisible, r.width()) &&
           coveredLength(down) >= std::min(kMinVisible, r.height());
}

// Moves [lo, lo + size) into [min, max), shrinking it when it is larger.
void fitInto(int16_t& lo, int16_t& hi, int min, int max) {
    // The size is cut to the room first, so that max - size is not below min, as std::clamp
    // requires. For 1900-2300 in 0-1920 the size is 400, the start is held to 1520 and the result
    // is 1520-1920.
    const int size = std::min(int(hi) - int(lo), max - min);
    const int start = std::clamp(int(lo), min, max - size);
    lo = clamp16(start);
    hi = clamp16(start + size);
}

}  // namespace

// Numbers that are missing stay 0 and text after the fourth is ignored, so "10,20" reads as 10,
// 20, 0, 0.
Rect16 ParsePlacement(const std::string& text) {
    int16_t v[4] = {0, 0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 4 && start <= text.size(); ++i) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        v[i] = parseNumber(text.substr(start, end - start));
        // Steps past the comma; after the last number this lies beyond the text and ends the loop.
        start = end + 1;
    }
    return Rect16{v[0], v[1], v[2], v[3]};
}

std::string FormatPlacement(const Rect16& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// A rectangle that shows enough is returned as it is, even when part of it hangs off a screen. It
// is also left alone when no screen has an area to move it to.
Rect16 PlaceOnScreens(const Rect16& rect, const std::vector<Rect16>& screens) {
    if (rect.isEmpty() || showsEnough(rect, screens)) return rect;
    const Rect16* nearest = nullptr;
    long long best = 0;
    for (const Rect16& s : screens) {
        if (s.isEmpty()) continue;
        const long long d = distance(rect, s);
        // Strictly nearer, so of two screens equally far away the first in the list wins.
        if (!nearest || d < best) {
            nearest = &s;
            best = d;
        }
    }
    if (!nearest) return rect;
    Rect16 r = rect;
    fitInto(r.left, r.right, nearest->left, nearest->right);
    fitInto(r.top, r.bottom, nearest->top, nearest->bottom);
    return r;
}

RememberedPlacement::~RememberedPlacement() {
    m_Anchored.clear();
    if (Attached()) Store();
}

bool RememberedPlacement::Attach(const std::string& key, const Rect16& windowRect,
                                 const std::vector<Rect16>& screens) {
    m_Key = key;
    m_Rect = ParsePlacement(ReadTextSetting(kPlacementSection, key, ""));
    // Nothing usable was stored: the window stays where it is, and its present rectangle is what
    // will be stored unless it changes. False tells the caller that there is no place to restore.
    if (m_Rect.isEmpty()) {
        m_Rect = windowRect;
        return false;
    }
    m_Rect = PlaceOnScreens(m_Rect, screens);
    return true;
}

void RememberedPlacement::Anchor(int control, bool anchorRight, bool anchorBottom,
                                 const Rect16& controlRect, int clientWidth, int clientHeight) {
    // Records the distances from the control's right and bottom edges to those of the client area,
    // so the control and the client size must belong to the same layout.
    m_Anchored.push_back({control, anchorRight, anchorBottom, clientWidth - controlRect.right,
                          clientHeight - controlRect.bottom});
}

void RememberedPlacement::WindowChanged(const Rect16& windowRect) {
    if (Attached()) m_Rect = windowRect;
}

// The left and top edges stay, so an anchored control grows rather than moves. With its right edge
// at 380 of 400 the distance is 20, and a client width of 500 puts that edge at 480.
Rect16 RememberedPlacement::AnchoredRect(const Anchored& a, const Rect16& controlRect,
                                         int clientWidth, int clientHeight) {
    Rect16 r = controlRect;
    // A client area smaller than the recorded distances leaves the control
    // with no width or height rather than a negative one.
    if (a.anchorRight) r.right = clamp16(std::max(int(r.left), clientWidth - a.rightDistance));
    if (a.anchorBottom) r.bottom = clamp16(std::max(int(r.top), clientHeight - a.bottomDistance));
    return r;
}

void RememberedPlacement::Store() const {
    if (Attached()) WriteTextSetting(kPlacementSection, m_Key, FormatPlacement(m_Rect));
}

}  // namespace morvelin
