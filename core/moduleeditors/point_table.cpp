/*
 * Carries a module's repeated numeric fields into an editable array, lets a graph or harmonic bars
 * change that array, and writes it back as field text. MakePointSource chooses the field-name
 * pattern, the count field and the value range; PointTable::Open then loads the values, and Store
 * adds the missing repeats before it writes. Open has to come before edits and Store, because it
 * sets the number of points and of added ones. The graph functions turn pixels into values through
 * one GraphGeometry. Harmonics works directly on a caller's array of points: Refresh derives
 * amplitudes and phases from it, and later bar or text changes rebuild the points from those.
 */
#include "core/moduleeditors/point_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/dbase/ndr_dbase.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/textview/text_edit.h"
#include "core/ui/ui.h"

namespace morvelin {

namespace {

// The order matters: a position in this table is the index that IsMultiTap, the count methods and
// the switch in MakePointSource test, so 1 is WAVEFORM and 6 and 8 are the two MULTITAP types.
const char* const kTypes[kNoModuleSpecific] = {"TEXTBLOCK", "WAVEFORM",  "CURVE",
                                               "C_CURVE",   "M_CURVE",   "M_UCURVE",
                                               "MULTITAP",  "MULTIKNOB", "MULTITAP2"};

bool IsMultiTap(int index) { return index == 6 || index == 8; }

// Text that doesn't start with a number gives 0. A negative number passes through, and Open clamps
// it.
int ReadCount(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

int ModuleSpecificIndex(const std::string& type) {
    for (int i = 0; i < kNoModuleSpecific; ++i)
        if (type == kTypes[i]) return i;
    // The table's size doubles as the "not in the table" result, so it must never be used to index
    // kTypes.
    return kNoModuleSpecific;
}

int ModuleSpecificIndex(const Module& module) { return ModuleSpecificIndex(module.TypeName()); }

// ---------------------------------------------------------------- source

std::string PointSource::FieldName(int i) const {
    std::string name = pattern;
    const size_t t = name.rfind('~');
    if (t == std::string::npos) return name;
    // Replaces the last '~' and the character after it with the one-based number: "obj~n_delay"
    // with i = 2 becomes "obj3_delay". A '~' at the very end is replaced alone.
    name.replace(t, t + 1 < name.size() ? 2 : 1, std::to_string(i + 1));
    return name;
}

ModuleField* PointSource::Field(int i) const {
    return module ? FindFieldByAttribute(FieldName(i), AttributeCode::NAME, *module) : nullptr;
}

int PointSource::CurrentCount() const {
    // WAVEFORM has a fixed number of points, and MakePointSource gives it no count field to look
    // up.
    if (index == 1) return kWaveformPoints;
    const ModuleField* f =
        module ? FindFieldByAttribute(countField, AttributeCode::NAME, *module) : nullptr;
    return f ? ReadCount(f->value()) : 0;
}

int PointSource::MaximumCount() const {
    if (index == 1) return kWaveformPoints;
    const ModuleField* f =
        module ? FindFieldByAttribute(countField, AttributeCode::NAME, *module) : nullptr;
    // The limit comes from the count field's MAXIMUM attribute, while CurrentCount reads the same
    // field's value.
    return f ? ReadCount(FieldAttributeValue(*f, AttributeCode::MAXIMUM)) : 0;
}

std::string PointSource::Suffix() const {
    const size_t us = pattern.find('_');
    // Takes what follows the first underscore: "obj~n_delay" gives "delay", and a pattern without
    // one gives an empty string.
    return us == std::string::npos ? std::string() : pattern.substr(us + 1);
}

std::string PointSource::EditorName() const {
    std::string name = module ? module->TypeName() : std::string();
    // The multitap types have several repeated fields per tap to choose from, so the suffix tells
    // their editors apart, as in "MULTITAP delay".
    if (IsMultiTap(index)) name += " " + Suffix();
    return name;
}

PointSource MakePointSource(Module& module, const ModuleField* selected) {
    PointSource s;
    s.module = &module;
    s.index = ModuleSpecificIndex(module);
    switch (s.index) {
    case 1: s.pattern = "point~n"; break;
    case 2:
    case 3:
    case 4:
    case 5:
        s.pattern = "point~n";
        s.countField = "npoints";
        break;
    case 6:
    case 8:
        s.pattern = "obj~n_delay";
        s.countField = "taps";
        // A selected repeated field of this same module replaces the default delay pattern, so the
        // editor opens on the parameter the user picked.
        if (selected && selected->owner() == &module && selected->m_RepeatField &&
            selected->m_Entry)
            s.pattern = selected->m_Entry->Name();
        break;
    case 7:
        s.pattern = "val~n";
        s.countField = "num_tweaks";
        break;
    default: break;
    }
    // The first point's attributes stand for the range of them all. This lookup needs the pattern
    // set above; a missing field or an empty attribute leaves the default limit in place.
    if (const ModuleField* p0 = s.Field(0)) {
        const std::string lo = FieldAttributeValue(*p0, AttributeCode::MINIMUM);
        const std::string hi = FieldAttributeValue(*p0, AttributeCode::MAXIMUM);
        if (!lo.empty()) s.minimum = ReadReal(lo);
        if (!hi.empty()) s.maximum = ReadReal(hi);
    }
    // The graph and the panel divide by the range: an empty or reversed
    // one gets a width of 1.
    if (!(s.maximum > s.minimum)) s.maximum = s.minimum + 1.0;
    return s;
}

ModuleField* AddRepeatAfter(Module& module, ModuleField& countField, int index) {
    // AddRepetition needs only the group's count field and the repeat it
    // adds after; a probe stands for a repeat when none exists yet.
    ModuleField probe;
    probe.m_RepeatField = &countField;
    // The index is narrowed to 16 bits to fit the field. Store passes 0 here when there is no
    // repeat to add after.
    probe.m_RepeatIndex = int16_t(index);
    return AddRepetition(probe, nullptr, module);
}

// ---------------------------------------------------------------- table

PointTable::PointTable(const PointSource& source) : m_Source(source) {}

void PointTable::Open() {
    m_NumPoints = int16_t(std::clamp(m_Source.CurrentCount(), 0, kMaxPoints));
    m_Added = 0;
    m_WaveData.fill(0.0);
    // A point whose field can't be found keeps the 0.0 from the fill, so positions in the array
    // still match field numbers.
    for (int i = 0; i < m_NumPoints; ++i)
        if (const ModuleField* f = m_Source.Field(i)) m_WaveData[size_t(i)] = ReadReal(f->value());
    // The table holds at least two points. Padding counts as added, so Store creates fields for
    // it: a module with no points opens with two zeros and m_Added = 2.
    while (m_NumPoints < 2) {
        m_WaveData[size_t(m_NumPoints)] = 0.0;
        ++m_NumPoints;
        ++m_Added;
    }
}

bool PointTable::AddPoint() {
    // CanAddPoint is the check that stands before the write at index m_NumPoints below.
    if (!CanAddPoint()) return false;
    m_WaveData[size_t(m_NumPoints)] = 0.0;
    ++m_NumPoints;
    ++m_Added;
    return true;
}

// Clears the points in use and leaves their number and m_Added alone.
void PointTable::Zero() { std::fill(m_WaveData.begin(), m_WaveData.begin() + m_NumPoints, 0.0); }

// Three decimals are kept, so a stored value is rounded: 0.12345 becomes "0.123".
std::string FormatPoint(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%4.3f", v);
    return buf;
}

int PointTable::Store() {
    Module* module = m_Source.module;
    if (!module) return 0;
    if (m_Added > 0) {
        // Index of the last point that existed before any were added: with 5 points of which 2 are
        // new, 5 - 2 - 1 = 2, the third point. It is -1 when all points are new.
        const int last = m_NumPoints - m_Added - 1;
        ModuleField* from = last >= 0 ? m_Source.Field(last) : nullptr;
        ModuleField* count = nullptr;
        if (from) {
            count = from->m_RepeatField;
        } else if (!m_Source.countField.empty()) {
            count = FindFieldByAttribute(m_Source.countField, AttributeCode::NAME, *module);
        }
        int index = from ? from->m_RepeatIndex : 0;
        for (int k = 0; k < m_Added && count; ++k) {
            // Each new repeat goes after the one just made, which keeps the field numbers in step
            // with the array. AddRepeatAfter serves for the first one when no existing field was
            // found; from then on the new field is the starting point.
            ModuleField* added = from ? AddRepetition(*from, nullptr, *module)
                                      : AddRepeatAfter(*module, *count, index);
            // A failed addition ends the loop but not the store: the points that do have fields
            // are still written below, and the returned count shows how many.
            if (!added) break;
            from = added;
            index = added->m_RepeatIndex;
        }
    }
    int stored = 0;
    for (int i = 0; i < m_NumPoints; ++i)
        if (ModuleField* f = m_Source.Field(i)) {
            f->ChangeText(FormatPoint(m_WaveData[size_t(i)]));
            ++stored;
        }
    return stored;
}

// ---------------------------------------------------------------- graph

GraphGeometry GraphGeometry::Compute(int width, int height, int count, double minimum,
                                     double maximum) {
    GraphGeometry g;
    g.width = width;
    g.height = height;
    g.count = std::max(1, count);
    g.minimum = minimum;
    g.maximum = maximum > minimum ? maximum : minimum + 1.0;
    // Eight pixels of the width are held back before it is split into whole-pixel columns. The
    // leftover is halved into m, which serves as the vertical margin too: width 208, height 108
    // and 10 points give w = 20, m = 4 and H = 100.
    g.w = std::max(1, (width - 8) / g.count);
    g.m = std::max(0, (width - g.count * g.w) / 2);
    g.H = std::max(1, height - 2 * g.m);
    return g;
}

int GraphGeometry::ValueToY(double v) const {
    // Pixel y grows downwards, so the minimum lies at m + H and the maximum at m. With m = 4, H =
    // 100 and a range of 0 to 1, 0.25 gives 104 - 25 = 79, and YToValue(79) gives 0.25 again.
    return m + H - int(std::trunc((v - minimum) / (maximum - minimum) * H));
}

double GraphGeometry::YToValue(int y) const {
    return minimum + double(H + m - y) * (maximum - minimum) / H;
}

// The inner max keeps the upper bound from falling below m in a very low window; std::clamp
// requires ordered bounds.
int GraphGeometry::ClampY(int y) const { return std::clamp(y, m, std::max(m, height - m - 1)); }

int GraphGeometry::HitColumn(int x, int tolerance) const {
    // The tolerance is at most a third of a column: with w = 20, a request for 10 becomes 6. Below
    // w = 3 the hit must be exact.
    tolerance = std::min(tolerance, w / 3);
    for (int i = 0; i < count; ++i)
        if (std::abs(X(i) - x) <= tolerance) return i;
    return -1;
}

int EditPointAt(PointTable& table, const GraphGeometry& g, int x, int y, int tolerance) {
    const int i = g.HitColumn(x, tolerance);
    // The geometry has at least one column even for an empty table, so the index is checked
    // against the table as well.
    if (i < 0 || i >= table.m_NumPoints) return -1;
    const double v = g.YToValue(g.ClampY(y));
    // An unchanged value also returns -1, so a caller gets an index just when there is something
    // to redraw.
    if (v == table.m_WaveData[size_t(i)]) return -1;
    table.m_WaveData[size_t(i)] = v;
    return i;
}

// Sets every point whose x lies on the stroke between two mouse positions, so a fast drag doesn't
// leave out the points it jumped across.
std::vector<int> EditPointsAlong(PointTable& table, const GraphGeometry& g, int x0, int y0, int x1,
                                 int y1) {
    std::vector<int> changed;
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int n = std::min(int(table.m_NumPoints), g.count);
    for (int i = 0; i < n; ++i) {
        const int x = g.X(i);
        if (x < x0 || x > x1) continue;
        // Interpolates y along the stroke: from (10, 20) to (30, 40), a point at x = 20 has t =
        // 0.5 and y = 30. A stroke with no width would divide by zero, so it uses y0.
        const double t = x1 > x0 ? double(x - x0) / double(x1 - x0) : 0.0;
        const int y = int(std::lround(y0 + t * (y1 - y0)));
        const double v = g.YToValue(g.ClampY(y));
        if (v == table.m_WaveData[size_t(i)]) continue;
        table.m_WaveData[size_t(i)] = v;
        changed.push_back(i);
    }
    return changed;
}

// ---------------------------------------------------------------- bars

int BarPosition(double v, double lo, double hi) {
    if (!(hi > lo)) return 0;
    // Maps lo..hi to 0..100, rounding towards zero: a gain of 1.0 in 0..2 gives 50. The result
    // isn't clamped, so a value outside the range gives a position outside 0..100.
    return int(std::trunc((v - lo) / (hi - lo) * 100.0));
}

double BarScroll(ScrollCode code, double v, double lo, double hi, int thumb) {
    // One hundredth of the range: a step the bar and its box show (a whole
    // unit would not move a bar of 0 .. 1 at all).
    const double line = (hi - lo) / 100.0;
    const double step = (hi - lo) / 4.0;
    switch (code) {
    case ScrollCode::LineUp: v -= line; break;
    case ScrollCode::LineDown: v += line; break;
    case ScrollCode::PageUp:
        if (step > 0) v = step * (std::trunc(v / step) - 1);
        break;
    case ScrollCode::PageDown:
        // Pages land on multiples of a quarter of the range, counted from zero: in 0..2 the step
        // is 0.5, and 0.7 moves to 0.5 * (1 + 1) = 1.0.
        if (step > 0) v = step * (std::trunc(v / step) + 1);
        break;
    // The inverse of BarPosition: thumb 75 in 0..2 gives 1.5.
    case ScrollCode::ThumbTrack: v = lo + thumb / 100.0 * (hi - lo); break;
    case ScrollCode::Bottom: v = 0.0; break;
    default: break;
    }
    return std::clamp(v, lo, std::max(lo, hi));
}

// Identifiers run in blocks with different strides, so h = 3 gives 1068, 1084, 1069 and 1092. A -1
// marks a control that doesn't exist, such as the phase pair of h = 0. The last one of h = 15 is
// set apart because 1111 + 5 would be 1116, which h = 10 already uses.
HarmonicIds HarmonicControlIds(int h) {
    if (h == 0) return {1098, 1099, -1, -1};
    if (h >= 1 && h <= 8)
        return {1064 + 2 * (h - 1), 1082 + (h - 1), 1065 + 2 * (h - 1), 1090 + (h - 1)};
    if (h == 9) return {1100, 1101, 1102, 1110};
    if (h >= 10 && h <= 15)
        return {1116 + 2 * (h - 10), 1117 + 2 * (h - 10), 1103 + (h - 10),
                h == 15 ? 1128 : 1111 + (h - 10)};
    return {-1, -1, -1, -1};
}

const char* HarmonicLabel(int h) {
    static const char* const kLabels[kHarmonicBars] = {
        "DC",  "1st", "2nd",  "3rd",  "4th",  "5th",  "6th",  "7th",
        "8th", "9th", "10th", "11th", "12th", "13th", "14th", "15th"};
    return h >= 0 && h < kHarmonicBars ? kLabels[h] : "";
}

// ---------------------------------------------------------------- harmonics

Harmonics::Harmonics(double* points, int count, double minimum, double maximum)
    : m_Points(points),
      m_N(count),
      m_Minimum(minimum),
      m_Maximum(maximum),
      m_Scale((maximum - minimum) * 0.5) {}

// A plain discrete Fourier transform over harmonics 0 to N/2 - 1. The phase is negated to suit the
// cos(angle + phase) form that Resynthesise sums.
void Harmonics::Analyse() {
    const int N = std::clamp(m_N, 0, kMaxPoints);
    if (N <= 0) return;
    const int K = N / 2;
    for (int h = 0; h < K; ++h) {
        const double step = h * kTwoPi / N;
        double re = 0.0, im = 0.0;
        for (int j = 0; j < N; ++j) {
            re += m_Points[j] * std::cos(j * step);
            im += m_Points[j] * std::sin(j * step);
        }
        amplitude[size_t(h)] = std::sqrt(im * im + re * re) * (2.0 / N);
        phase[size_t(h)] = re != 0.0 ? -std::atan2(im, re) : 0.0;
    }
    // The factor 2/N counts a harmonic together with its mirror image, which the constant term
    // doesn't have. Four points of 1.0 sum to 4, scale to 2 and are halved to their mean, 1.
    amplitude[0] *= 0.5;
}

void Harmonics::Refresh() {
    // The points already contain any earlier gain, so it starts again at 1 to avoid applying it
    // twice.
    gain = 1.0;
    Analyse();
    const double scale = m_Scale != 0.0 ? m_Scale : 1.0;
    for (int h = 0; h < kHarmonicBars; ++h) {
        Row& row = m_Rows[size_t(h)];
        // N points yield N/2 harmonics, so 16 points enable rows 0 to 7; the other rows keep their
        // old texts and positions.
        row.enabled = h < m_N / 2;
        if (!row.enabled) continue;
        const double a = amplitude[size_t(h)];
        row.levelPos = h == 0 ? BarPosition(a, -m_Scale, m_Scale) : BarPosition(a, 0.0, m_Scale);
        // Levels are shown as a fraction of half the value range and phases as a multiple of pi.
        // For a range of -2 to 2, an amplitude of 1.0 reads "0.500".
        row.levelText = FormatPoint(a / scale);
        if (h >= 1) {
            row.phasePos = BarPosition(phase[size_t(h)], -kPi, kPi);
            row.phaseText = FormatPoint(phase[size_t(h)] * kInvPi);
        }
    }
    m_OverallPos = BarPosition(gain, 0.0, 2.0);
}

bool Harmonics::ScrollBar(Bar bar, int h, ScrollCode code, int thumb) {
    const double scale = m_Scale != 0.0 ? m_Scale : 1.0;
    if (bar == Bar::Overall) {
        gain = BarScroll(code, gain, 0.0, 2.0, thumb);
        m_OverallPos = BarPosition(gain, 0.0, 2.0);
    } else if (h >= 0 && h < kHarmonicBars) {
        Row& row = m_Rows[size_t(h)];
        if (bar == Bar::Level) {
            const double lo = h == 0 ? -m_Scale : 0.0;
            double& a = amplitude[size_t(h)];
            a = BarScroll(code, a, lo, m_Scale, thumb);
            row.levelPos = BarPosition(a, lo, m_Scale);
            row.levelText = FormatPoint(a / scale);
        } else if (h >= 1) {
            double& p = phase[size_t(h)];
            p = BarScroll(code, p, -kPi, kPi, thumb);
            row.phasePos = BarPosition(p, -kPi, kPi);
            row.phaseText = FormatPoint(p / kPi);
        }
    }
    // Rebuilds from the stored amplitudes and phases, which clipping doesn't alter, so lowering a
    // gain that was too high brings the shape back. Calling Refresh in between would analyse the
    // clipped points instead.
    return Resynthesise();
}

// Returns whether the value was applied; clipped is written just in that case.
bool Harmonics::TypeValue(Bar bar, int h, const std::string& text, bool& clipped) {
    if (h < 0 || h >= kHarmonicBars || bar == Bar::Overall || (bar == Bar::Phase && h < 1))
        return false;
    const size_t a = text.find_first_not_of(" \t");
    const std::string t = a == std::string::npos
                              ? std::string()
                              : text.substr(a, text.find_last_not_of(" \t") + 1 - a);
    char* end = nullptr;
    const double v = t.empty() ? 0.0 : std::strtod(t.c_str(), &end);
    // The whole trimmed text has to be a finite number: "0.5x", "inf" and blank text are refused.
    if (t.empty() || !end || *end != '\0' || !std::isfinite(v)) {
        messageBox("\"" + text + "\" is not a number", kBadNumberCaption, BoxIcon::Warning);
        return false;
    }
    // The constant term and the phases take -1 to 1, the other levels 0 to 1, in the same units as
    // the displayed text.
    const double lo = bar == Bar::Phase || h == 0 ? -1.0 : 0.0;
    if (v < lo) {
        messageBox(std::string(kMinimumText) + kValueIsText + FormatNumber(lo),
                   kDataEntryErrorCaption, BoxIcon::Warning);
        return false;
    }
    if (v > 1.0) {
        messageBox(std::string(kMaximumText) + kValueIsText + FormatNumber(1.0),
                   kDataEntryErrorCaption, BoxIcon::Warning);
        return false;
    }
    const double scale = m_Scale != 0.0 ? m_Scale : 1.0;
    Row& row = m_Rows[size_t(h)];
    if (bar == Bar::Level) {
        // Converts from displayed to internal units: with a range of -2 to 2, a typed 0.5 becomes
        // an amplitude of 1.0. A typed phase of 0.5 becomes half of pi.
        amplitude[size_t(h)] = v * scale;
        row.levelPos = BarPosition(amplitude[size_t(h)], h == 0 ? -m_Scale : 0.0, m_Scale);
        row.levelText = FormatPoint(v);
    } else {
        phase[size_t(h)] = v * kPi;
        row.phasePos = BarPosition(phase[size_t(h)], -kPi, kPi);
        row.phaseText = FormatPoint(v);
    }
    clipped = Resynthesise();
    return true;
}

// Overwrites the caller's points with the sum of the harmonics. It runs over all N/2 of them, so
// those without a bar still contribute what Analyse found.
bool Harmonics::Resynthesise() {
    const int N = std::clamp(m_N, 0, kMaxPoints);
    const int K = N / 2;
    bool clipped = false;
    for (int j = 0; j < N; ++j) {
        double v = 0.0;
        for (int h = 0; h < K; ++h)
            v += amplitude[size_t(h)] * std::cos(j * h * kTwoPi / N + phase[size_t(h)]);
        // The gain scales the finished sum, constant term included, and comes before the limit
        // check so that clipping is judged on the final value.
        v *= gain;
        if (v < m_Minimum) {
            v = m_Minimum;
            clipped = true;
        } else if (v > m_Maximum) {
            v = m_Maximum;
            clipped = true;
        }
        m_Points[j] = v;
    }
    m_Clipped = clipped;
    return clipped;
}

}  // namespace morvelin
