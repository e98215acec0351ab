// The module-specific editors without a window: which editor a module
// type gets, where the points of a point-list module live, the point
// table that the waveform editor edits and stores, the graph's geometry
// and mouse mapping, and the harmonic analysis and resynthesis of the
// Harmonics panel.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/textview/scroll_geometry.h"

namespace morvelin {

class Module;
class ModuleField;

inline constexpr int kMaxPoints = 128;
inline constexpr int kWaveformPoints = 32;
inline constexpr int kNoModuleSpecific = 9;
inline constexpr int kTextBlockIndex = 0;
inline constexpr const char* kEditingTitlePrefix = "Editing ";
inline constexpr const char* kEditGroupPrefix = "Edit ";

// The editor index of a module type: 0 TEXTBLOCK, 1 WAVEFORM, 2 CURVE,
// 3 C_CURVE, 4 M_CURVE, 5 M_UCURVE, 6 MULTITAP, 7 MULTIKNOB, 8 MULTITAP2;
// 9 for every other type.
int ModuleSpecificIndex(const std::string& type);
int ModuleSpecificIndex(const Module& module);

// Where the points of a module live.
struct PointSource {
    Module* module = nullptr;
    int index = kNoModuleSpecific;
    std::string pattern;     // contains "~n"
    std::string countField;  // "npoints", "taps", "num_tweaks"; empty for WAVEFORM
    double minimum = -1.0, maximum = 1.0;

    // The field name of point i (from 0): the last "~" and the character
    // after it become i + 1.
    std::string FieldName(int i) const;
    ModuleField* Field(int i) const;
    int CurrentCount() const;
    int MaximumCount() const;
    // The part of the pattern after its first "_" (MULTITAP, MULTITAP2).
    std::string Suffix() const;
    // The editor's name: the type, and for the multi-taps a space and the
    // suffix.
    std::string EditorName() const;
};

// The source of a point-list module (index 1 .. 8). For the multi-taps a
// selected repeating field of the module chooses the pattern.
PointSource MakePointSource(Module& module, const ModuleField* selected);

// Adds a repetition after repetition `index` (1-based; 0 before the
// first) of the group counted by `countField`; the first new field.
ModuleField* AddRepeatAfter(Module& module, ModuleField& countField, int index);

// The points the editor works on.
class PointTable {
public:
    explicit PointTable(const PointSource& source);

    // Reads the points (a missing field reads as 0.0) and appends points of
    // 0.0 until there are two (counted as added).
    void Open();
    bool CanAddPoint() const { return m_NumPoints < std::min(kMaxPoints, m_Source.MaximumCount()); }
    bool AddPoint();
    void Zero();
    // Adds the repeats of the added points, then stores every point as
    // "%4.3f" through the fields' recorded text changes. The number of
    // points stored.
    int Store();

    const PointSource& Source() const { return m_Source; }
    double* Data() { return m_WaveData.data(); }
    const double* Data() const { return m_WaveData.data(); }

    int16_t m_NumPoints = 0;
    std::array<double, kMaxPoints> m_WaveData{};
    int16_t m_Added = 0;

private:
    PointSource m_Source;
};

// "%4.3f".
std::string FormatPoint(double v);

// The graph's geometry for a client area and N points.
struct GraphGeometry {
    int w = 1, m = 0, H = 1;
    int width = 0, height = 0;
    int count = 1;
    double minimum = -1.0, maximum = 1.0;

    static GraphGeometry Compute(int width, int height, int count, double minimum, double maximum);
    int X(int i) const { return m + i * w; }
    int ValueToY(double v) const;
    double YToValue(int y) const;
    // The point column under x within `tolerance` (limited to w / 3), or -1.
    int HitColumn(int x, int tolerance) const;
    // y clamped to m .. height - m - 1.
    int ClampY(int y) const;
};

// Press (tolerance 4) or drag (tolerance 8) at (x, y): the point changed, or
// -1 when none was hit or its value stayed.
int EditPointAt(PointTable& table, const GraphGeometry& g, int x, int y, int tolerance);
// A drag from (x0, y0) to (x1, y1): every point whose column lies between
// the two positions takes the value on the straight line between them, so
// a quick stroke leaves no point at its old value. The points changed.
std::vector<int> EditPointsAlong(PointTable& table, const GraphGeometry& g, int x0, int y0, int x1,
                                 int y1);

// A bar shows a value of lo .. hi at trunc((v - lo) / (hi - lo) * 100).
int BarPosition(double v, double lo, double hi);
// The value after a scroll of a bar.
double BarScroll(ScrollCode code, double v, double lo, double hi, int thumb);

// The control numbers of the Harmonics panel for harmonic h (0 .. 15);
// -1 where a harmonic has no such control.
struct HarmonicIds {
    int levelBar, levelBox, phaseBar, phaseBox;
};
HarmonicIds HarmonicControlIds(int h);
const char* HarmonicLabel(int h);
inline constexpr int kOverallBarId = 1081;
inline constexpr int kClippedId = 1109;
inline constexpr int kHarmonicBars = 16;
inline constexpr double kTwoPi = 6.283185308;
inline constexpr double kPi = 3.141592654;
inline constexpr double kInvPi = 0.31830988614222805;

class Harmonics {
public:
    Harmonics(double* points, int count, double minimum, double maximum);
    void SetCount(int count) { m_N = count; }
    int Count() const { return m_N; }
    double Scale() const { return m_Scale; }

    void Analyse();
    // What the panel shows after a refresh: gain 1.0, the analysis, the
    // bars and boxes.
    struct Row {
        bool enabled = false;
        int levelPos = 0, phasePos = 0;
        std::string levelText, phaseText;
    };
    void Refresh();
    const Row& RowAt(int h) const { return m_Rows[size_t(h)]; }
    int OverallPos() const { return m_OverallPos; }

    enum class Bar { Level, Phase, Overall };
    // Scrolls a bar of harmonic h and rebuilds the points; whether the
    // result was clipped.
    bool ScrollBar(Bar bar, int h, ScrollCode code, int thumb);
    // A value typed into the level or phase box of harmonic h, in the box's
    // units (level: a share of the full scale, -1 .. 1 for the constant
    // and 0 .. 1 for the others; phase: a share of pi, -1 .. 1). No number
    // or out of range: the box a typed value gets, nothing changes, false.
    // Else the row follows and the points are rebuilt (`clipped` says
    // whether they were).
    bool TypeValue(Bar bar, int h, const std::string& text, bool& clipped);
    // Rebuilds the points from the harmonics and the gain.
    bool Resynthesise();
    bool Clipped() const { return m_Clipped; }

    std::array<double, kMaxPoints> amplitude{};
    std::array<double, kMaxPoints> phase{};
    double gain = 1.0;

private:
    double* m_Points;
    int m_N;
    double m_Minimum, m_Maximum, m_Scale;
    std::array<Row, kHarmonicBars> m_Rows{};
    int m_OverallPos = 0;
    bool m_Clipped = false;
};

}  // namespace morvelin
