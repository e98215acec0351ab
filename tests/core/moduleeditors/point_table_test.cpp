/*
 * Exercises the model behind the point editors, from picking an editor by module type to rewriting
 * points through their harmonics. MakePointSource tells a PointTable which repeating fields of a
 * module hold its points, Open loads them into m_WaveData, edits change that copy, and Store
 * writes the values and the repeat count back to the module. GraphGeometry turns pixels into
 * columns and values for EditPointAt and EditPointsAlong. Harmonics works directly on an array
 * owned by the caller: its analysis reads the points, and a changed level, phase or gain writes
 * them again.
 */
#include "core/moduleeditors/point_table.h"

#include <cmath>
#include <string>

#include "editors_fixture.h"

namespace morvelin::testing {
namespace {

TEST(ModuleSpecificDispatch, EveryTypeOfTheTableAndNoOther) {
    const char* types[] = {"TEXTBLOCK", "WAVEFORM", "CURVE",     "C_CURVE",  "M_CURVE",
                           "M_UCURVE",  "MULTITAP", "MULTIKNOB", "MULTITAP2"};
    // The index is the position in this array, so reordering the names here changes what is
    // expected.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ModuleSpecificIndex(types[i]), i) << types[i];
    EXPECT_EQ(ModuleSpecificIndex("AMP"), kNoModuleSpecific);
    EXPECT_EQ(ModuleSpecificIndex("waveform"), kNoModuleSpecific);  // exact type text
}

TEST(PointSourceNames, TheLastTildeAndItsCharacterBecomeTheNumber) {
    PointSource s;
    struct Case {
        const char* pattern;
        int i;
        const char* name;
    };
    // The index counts from 0 and the names from 1, so i = 31 gives "point32". The character after
    // the tilde goes whatever it is: "obj~1_level" with i = 4 loses "~1" and gains "5".
    const Case cases[] = {
        {"point~n", 0, "point1"},
        {"point~n", 31, "point32"},
        {"obj~n_delay", 1, "obj2_delay"},
        {"obj~1_level", 4, "obj5_level"},
        {"a~b~n", 0, "a~b1"},
    };
    for (const Case& c : cases) {
        s.pattern = c.pattern;
        EXPECT_EQ(s.FieldName(c.i), c.name) << c.pattern;
    }
    s.pattern = "obj~n_delay";
    EXPECT_EQ(s.Suffix(), "delay");
}

class PointEditorTest : public EditorsTest {};

TEST_F(PointEditorTest, SourcesOfTheDemoTypes) {
    struct Case {
        const char* module;
        const char* name;
        // The count is what the module holds now, the maximum is what the editor may grow it to; a
        // CURVE starts with 1 of 64.
        int count, maximum;
        double minimum, maximumValue;
    };
    // clang-format off
    const Case cases[] = {
        {"wave", "WAVEFORM", 32, 32, -1.0, 1.0},
        {"crv", "CURVE", 1, 64, -1.0, 1.0},
        {"mt", "MULTITAP delay", 2, 16, 0.0, 2000.0},  // MAXIMUM is @maxtime
        {"mk", "MULTIKNOB", 2, 32, 0.0, 1.0},
        {"cc", "C_CURVE", 2, 64, 0.0, 1.0},
        {"mc", "M_CURVE", 2, 128, -1.0, 1.0},
        {"mu", "M_UCURVE", 3, 128, 0.0, 1.0},
        {"mt2", "MULTITAP2 delay", 1, 16, 0.0, 5000.0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        // No field is selected here, and the multi-taps then fall back to their delay fields.
        const PointSource s = MakePointSource(*M(c.module), nullptr);
        EXPECT_EQ(s.EditorName(), c.name);
        EXPECT_EQ(s.CurrentCount(), c.count);
        EXPECT_EQ(s.MaximumCount(), c.maximum);
        EXPECT_DOUBLE_EQ(s.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(s.maximum, c.maximumValue);
    }
    // A selected repeating field of a multi-tap chooses the pattern.
    const PointSource level = MakePointSource(*M("mt"), F("mt", "obj2_level"));
    EXPECT_EQ(level.EditorName(), "MULTITAP level");
    // The selected field was obj2_level, yet index 0 is still the first tap: the selection picks
    // the pattern, not a starting point.
    EXPECT_EQ(level.Field(0), F("mt", "obj1_level"));
    EXPECT_DOUBLE_EQ(level.minimum, -1.0);
}

TEST_F(PointEditorTest, AWaveformHasThirtyTwoPointsAndNeverAddsOne) {
    PointTable t(MakePointSource(*M("wave"), nullptr));
    t.Open();
    // The table is already at its maximum of 32, so Open adds nothing and AddPoint has to refuse.
    EXPECT_EQ(t.m_NumPoints, 32);
    EXPECT_EQ(t.m_Added, 0);
    EXPECT_FALSE(t.CanAddPoint());
    EXPECT_FALSE(t.AddPoint());
}

TEST_F(PointEditorTest, ACurveOfOnePointOpensWithTwoAndStoresBoth) {
    PointTable t(MakePointSource(*M("crv"), nullptr));
    t.Open();
    // The module's npoints is 1. Open appends a second point of 0.0 and counts it in m_Added,
    // while the module itself changes only at Store.
    ASSERT_EQ(t.m_NumPoints, 2);
    EXPECT_EQ(t.m_Added, 1);
    EXPECT_DOUBLE_EQ(t.m_WaveData[0], 0.5);
    EXPECT_DOUBLE_EQ(t.m_WaveData[1], 0.0);
    // A value other than the 0.0 that Open supplied shows that Store writes the edited point and
    // not a default.
    t.m_WaveData[1] = -0.25;
    EXPECT_EQ(t.Store(), 2);
    EXPECT_EQ(Value("crv", "npoints"), "2");
    EXPECT_EQ(Value("crv", "point1"), "0.500");  // three decimals
    EXPECT_EQ(Value("crv", "point2"), "-0.250");
}

TEST_F(PointEditorTest, AddPointUpToTheMaximumThenStoreAddsTheRepeats) {
    PointTable t(MakePointSource(*M("mk"), nullptr));
    t.Open();
    ASSERT_EQ(t.m_NumPoints, 2);
    // Starting from 2 points, the first 30 calls fill the table to 32 and the last 10 must leave
    // it alone.
    for (int i = 0; i < 40; ++i) t.AddPoint();
    EXPECT_EQ(t.m_NumPoints, 32);
    EXPECT_FALSE(t.CanAddPoint());
    // Index 31 is the last point and ends up in the field val32, which exists only once Store has
    // raised num_tweaks.
    t.m_WaveData[31] = 1.0;
    EXPECT_EQ(t.Store(), 32);
    EXPECT_EQ(Value("mk", "num_tweaks"), "32");
    EXPECT_EQ(Value("mk", "val1"), "0.250");
    EXPECT_EQ(Value("mk", "val32"), "1.000");
}

// A multi-tap's added taps go after the last one: the taps there keep
// their other fields (here the second tap's level).
TEST_F(PointEditorTest, AddedTapsGoAfterTheLastTap) {
    // The first tap's level stays at 0.5, so 0.7 tells the two taps apart if an added tap were put
    // in front of them or between them.
    F("mt", "obj2_level")->ChangeText("0.7");
    PointTable t(MakePointSource(*M("mt"), nullptr));
    t.Open();
    ASSERT_EQ(t.m_NumPoints, 2);
    ASSERT_TRUE(t.AddPoint());
    ASSERT_TRUE(t.AddPoint());
    // Indexes 2 and 3 are the points just added; they must come out as obj3_delay and obj4_delay,
    // behind the untouched 100 and 200.
    t.m_WaveData[2] = 300;
    t.m_WaveData[3] = 400;
    EXPECT_EQ(t.Store(), 4);
    EXPECT_EQ(Value("mt", "taps"), "4");
    const char* delays[] = {"100.000", "200.000", "300.000", "400.000"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Value("mt", "obj" + std::to_string(i + 1) + "_delay"), delays[i]) << i;
    EXPECT_EQ(Value("mt", "obj1_level"), "0.5");
    EXPECT_EQ(Value("mt", "obj2_level"), "0.7");
}

TEST_F(PointEditorTest, ZeroClearsEveryPoint) {
    PointTable t(MakePointSource(*M("mk"), nullptr));
    t.Open();
    t.Zero();
    EXPECT_DOUBLE_EQ(t.m_WaveData[0], 0.0);
    EXPECT_DOUBLE_EQ(t.m_WaveData[1], 0.0);
}

TEST(GraphGeometryTest, LayoutAndMapping) {
    // 32 points in 400 x 300: w = 12, m = (400 - 384) / 2 = 8, H = 284.
    const GraphGeometry g = GraphGeometry::Compute(400, 300, 32, -1.0, 1.0);
    // The width of a column is cut to a whole number, 400 / 32 = 12, and the 16 pixels left over
    // are shared by the two margins.
    EXPECT_EQ(g.w, 12);
    EXPECT_EQ(g.m, 8);
    EXPECT_EQ(g.H, 284);
    EXPECT_EQ(g.ValueToY(1.0), 8);
    // The bottom of the graph is m + H = 8 + 284 = 292, and zero lies halfway down, at 8 + 142 =
    // 150.
    EXPECT_EQ(g.ValueToY(-1.0), 292);
    EXPECT_EQ(g.ValueToY(0.0), 150);
    EXPECT_DOUBLE_EQ(g.YToValue(8), 1.0);
    EXPECT_DOUBLE_EQ(g.YToValue(150), 0.0);
    EXPECT_EQ(g.ClampY(-40), 8);
    // The clamp stops one pixel above the bottom line, at 8 + 284 - 1 = 291.
    EXPECT_EQ(g.ClampY(400), 291);
    // The tolerance is limited to w / 3 = 4.
    EXPECT_EQ(g.HitColumn(8 + 12 * 3 + 4, 8), 3);
    // Column 3 stands at x = 44. With the tolerance of 8 cut to 4, x = 48 still hits it and x = 49
    // hits nothing.
    EXPECT_EQ(g.HitColumn(8 + 12 * 3 + 5, 8), -1);
    EXPECT_EQ(g.HitColumn(8 + 12 * 3 - 2, 4), 3);
    // A window too small for the graph does not divide by zero.
    const GraphGeometry tiny = GraphGeometry::Compute(3, 2, 32, 0.0, 0.0);
    // Minimum and maximum are equal here as well, so the value range is as empty as the drawing
    // area.
    EXPECT_GE(tiny.w, 1);
    EXPECT_GE(tiny.H, 1);
}

TEST_F(PointEditorTest, DraggingAPointStoresTheValueUnderThePointer) {
    PointTable t(MakePointSource(*M("wave"), nullptr));
    t.Open();
    const GraphGeometry g = GraphGeometry::Compute(400, 300, 32, -1.0, 1.0);
    // The result is the index of the point that changed, or -1 when no point did.
    EXPECT_EQ(EditPointAt(t, g, g.X(5), 8, 4), 5);
    // y = 8 is the top line of the graph, which stands for the maximum of 1.0.
    EXPECT_DOUBLE_EQ(t.m_WaveData[5], 1.0);
    EXPECT_EQ(EditPointAt(t, g, g.X(5), 0, 8), -1);        // clamped: the same value
    EXPECT_EQ(EditPointAt(t, g, g.X(5) + 6, 100, 8), -1);  // between columns
}

TEST_F(PointEditorTest, AQuickStrokeSetsEveryPointItPassed) {
    PointTable t(MakePointSource(*M("wave"), nullptr));
    t.Open();
    const GraphGeometry g = GraphGeometry::Compute(400, 300, 32, -1.0, 1.0);
    // 0.3 marks the points the stroke has not touched; point 11, just past its end, must still
    // hold it.
    for (int i = 0; i < 32; ++i) t.m_WaveData[size_t(i)] = 0.3;
    // From point 2 at the top to point 10 at the bottom in one mouse move,
    // and back from right to left.
    const std::vector<int> changed =
        EditPointsAlong(t, g, g.X(2), g.ValueToY(1.0), g.X(10), g.ValueToY(-1.0));
    EXPECT_EQ(changed, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_DOUBLE_EQ(t.m_WaveData[2], 1.0);
    // Point 6 is halfway between 2 and 10, so the straight line crosses it at y = 150, the height
    // of zero. One pixel is worth about 2 / 284 = 0.007, so the tolerance allows for about two
    // pixels of rounding.
    EXPECT_NEAR(t.m_WaveData[6], 0.0, 0.02);
    EXPECT_NEAR(t.m_WaveData[10], -1.0, 0.02);
    EXPECT_DOUBLE_EQ(t.m_WaveData[11], 0.3);
    // The stroke runs from x = 58 down to x = 42 and passes columns 4 (x = 56) and 3 (x = 44). The
    // changed indexes come back in ascending order whatever the direction.
    EXPECT_EQ(EditPointsAlong(t, g, g.X(4) + 2, g.ValueToY(-0.25), g.X(3) - 2, g.ValueToY(-0.25)),
              (std::vector<int>{3, 4}));
    // Between two columns nothing is passed.
    EXPECT_TRUE(EditPointsAlong(t, g, g.X(4) + 1, 10, g.X(4) + 3, 20).empty());
}

TEST_F(PointEditorTest, TypedHarmonicsAreRangeCheckedAndRebuildThePoints) {
    double v[kMaxPoints] = {};
    // h keeps working on v after construction, so v has to outlive it; only the first 32 entries
    // are in use.
    Harmonics h(v, 32, -1.0, 1.0);
    h.Refresh();
    // Starts as true so that the check below proves TypeValue sets the flag itself.
    bool clipped = true;
    ASSERT_TRUE(h.TypeValue(Harmonics::Bar::Level, 1, " 0.5 ", clipped));
    EXPECT_FALSE(clipped);
    EXPECT_EQ(h.RowAt(1).levelText, "0.500");
    // A harmonic's level runs from 0 to 1, which puts 0.5 at position 50 of 100.
    EXPECT_EQ(h.RowAt(1).levelPos, 50);
    // With phase 0 the harmonic is a cosine, so its full amplitude of 0.5 stands at the first
    // point.
    EXPECT_NEAR(v[0], 0.5, 1e-9);
    EXPECT_TRUE(ui.boxes.empty());
    // The constant may be negative, the others not; the phase is a share of pi.
    EXPECT_TRUE(h.TypeValue(Harmonics::Bar::Level, 0, "-0.25", clipped));
    EXPECT_FALSE(h.TypeValue(Harmonics::Bar::Level, 2, "-0.1", clipped));
    EXPECT_EQ(ui.last().text, "Minimum value is: 0");
    EXPECT_FALSE(h.TypeValue(Harmonics::Bar::Phase, 1, "1.5", clipped));
    EXPECT_EQ(ui.last().text, "Maximum value is: 1");
    EXPECT_FALSE(h.TypeValue(Harmonics::Bar::Level, 1, "half", clipped));
    EXPECT_EQ(ui.last().caption, "Bad numeric value");
    EXPECT_DOUBLE_EQ(h.amplitude[1], 0.5);  // refused values change nothing
    EXPECT_TRUE(h.TypeValue(Harmonics::Bar::Phase, 1, "0.5", clipped));
    // The typed 0.5 is a share of pi and is kept in radians, which is why 1.5 was over the limit
    // of 1 above.
    EXPECT_NEAR(h.phase[1], kPi / 2, 1e-9);
}

TEST(BarMapping, PositionsAndScrolls) {
    // (0.25 + 1) / 2 is 62.5 hundredths of the range, cut down to 62.
    EXPECT_EQ(BarPosition(0.25, -1.0, 1.0), 62);
    EXPECT_EQ(BarPosition(1.0, 0.0, 2.0), 50);
    EXPECT_EQ(BarPosition(0.5, 0.5, 0.5), 0);  // an empty range
    // The page cases land on quarters of the range, but not on the nearest one: 0.3 goes on to
    // 0.5, while 0.6 goes back past 0.5 to 0.25. Bottom gives 0.0 in a range of -1 to 1, its
    // middle and not an end, and Top leaves the value as it was.
    struct Case {
        ScrollCode code;
        double v, lo, hi;
        // A thumb position is in hundredths of the range, so 75 in a range of 0 to 2 gives 1.5.
        int thumb;
        double result;
    };
    // clang-format off
    const Case cases[] = {
        {ScrollCode::LineDown, 0.5, 0.0, 1.0, 0, 0.51},     // a hundredth of any range
        {ScrollCode::LineUp, 0.5, -1.0, 1.0, 0, 0.48},
        {ScrollCode::LineDown, 10.0, 0.0, 1000.0, 0, 20.0},
        {ScrollCode::LineUp, 5.0, 0.0, 1000.0, 0, 0.0},     // clamped
        {ScrollCode::PageDown, 0.3, 0.0, 1.0, 0, 0.5},
        {ScrollCode::PageUp, 0.6, 0.0, 1.0, 0, 0.25},
        {ScrollCode::ThumbTrack, 0.0, 0.0, 2.0, 75, 1.5},
        {ScrollCode::Bottom, 0.7, -1.0, 1.0, 0, 0.0},
        {ScrollCode::Top, 0.7, -1.0, 1.0, 0, 0.7},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BarScroll(c.code, c.v, c.lo, c.hi, c.thumb), c.result) << int(c.code);
}

TEST(HarmonicIdsTest, ControlNumbers) {
    struct Case {
        int h;
        HarmonicIds ids;
    };
    // The numbers follow no single formula, so the cases sit around the breaks: the level bar goes
    // from 1078 for harmonic 8 to 1100 for 9 and 1116 for 10. The constant has no phase, hence its
    // two entries of -1.
    const Case cases[] = {
        {0, {1098, 1099, -1, -1}},      {1, {1064, 1082, 1065, 1090}},
        {8, {1078, 1089, 1079, 1097}},  {9, {1100, 1101, 1102, 1110}},
        {10, {1116, 1117, 1103, 1111}}, {14, {1124, 1125, 1107, 1115}},
        {15, {1126, 1127, 1108, 1128}},
    };
    for (const Case& c : cases) {
        const HarmonicIds ids = HarmonicControlIds(c.h);
        EXPECT_EQ(ids.levelBar, c.ids.levelBar) << c.h;
        EXPECT_EQ(ids.levelBox, c.ids.levelBox) << c.h;
        EXPECT_EQ(ids.phaseBar, c.ids.phaseBar) << c.h;
        EXPECT_EQ(ids.phaseBox, c.ids.phaseBox) << c.h;
    }
    EXPECT_STREQ(HarmonicLabel(0), "DC");
    EXPECT_STREQ(HarmonicLabel(3), "3rd");
    EXPECT_STREQ(HarmonicLabel(15), "15th");
}

TEST(HarmonicsTest, SquareWaveHasNoDcAndNoEvenHarmonics) {
    double v[kMaxPoints] = {};
    // The halves cancel, so the mean is zero, and the second half is the first one negated, which
    // leaves no even harmonics.
    for (int j = 0; j < 32; ++j) v[j] = j < 16 ? 1.0 : -1.0;
    Harmonics h(v, 32, -1.0, 1.0);
    h.Refresh();
    EXPECT_EQ(h.RowAt(0).levelText, "0.000");
    for (int k = 2; k < 16; k += 2) EXPECT_EQ(h.RowAt(k).levelText, "0.000") << k;
    for (int k = 1; k < 16; k += 2) EXPECT_NE(h.RowAt(k).levelText, "0.000") << k;
    for (int k = 0; k < 16; ++k) EXPECT_TRUE(h.RowAt(k).enabled);
}

TEST(HarmonicsTest, ConstantTableIsAllDc) {
    double v[kMaxPoints] = {};
    for (int j = 0; j < 32; ++j) v[j] = 0.25;
    Harmonics h(v, 32, -1.0, 1.0);
    h.Refresh();
    EXPECT_NEAR(h.amplitude[0], 0.25, 1e-12);
    EXPECT_EQ(h.RowAt(0).levelText, "0.250");
    for (int k = 1; k < 16; ++k) EXPECT_EQ(h.RowAt(k).levelText, "0.000") << k;
    // The overall bar covers gains from 0 to 2, so the neutral gain of 1.0 sits in the middle.
    EXPECT_EQ(h.OverallPos(), 50);
    // Resynthesis gives the table back.
    EXPECT_FALSE(h.Resynthesise());
    EXPECT_NEAR(v[7], 0.25, 1e-9);
}

TEST(HarmonicsTest, TheConstantsAreTheWrittenOnes) {
    // 6.283185308 is not 2 pi: a sine of period N leaves a trace of it in
    // the real part that a precise constant would not.
    double v[kMaxPoints] = {};
    for (int j = 0; j < 8; ++j) v[j] = std::sin(j * 6.283185308 / 8);
    Harmonics h(v, 8, -1.0, 1.0);
    h.Analyse();
    double re = 0.0, im = 0.0;
    // The sums repeat the analysis with the same rounded constant, because the checks below allow
    // almost no difference; with a more precise pi the tiny real part, and with it the phase,
    // would shift.
    for (int j = 0; j < 8; ++j) {
        re += v[j] * std::cos(j * (6.283185308 / 8));
        im += v[j] * std::sin(j * (6.283185308 / 8));
    }
    // For this sine the imaginary sum is about 4, and 4 * 2 / 8 gives an amplitude of 1.
    EXPECT_DOUBLE_EQ(h.amplitude[1], std::sqrt(im * im + re * re) * (2.0 / 8));
    EXPECT_DOUBLE_EQ(h.phase[1], -std::atan2(im, re));
}

TEST(HarmonicsTest, OnlyHarmonicsBelowHalfTheCountAreEnabled) {
    double v[kMaxPoints] = {};
    Harmonics h(v, 6, -1.0, 1.0);
    h.Refresh();
    // Half of 6 points is 3, so rows 0, 1 and 2 are enabled and harmonic 3 itself is already off.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(h.RowAt(k).enabled, k < 3) << k;
}

TEST(HarmonicsTest, GainTwoClipsAFullScaleWave) {
    double v[kMaxPoints] = {};
    // A cosine has its peaks exactly on points 0 and 16, so full scale is reached in the table and
    // not between two points.
    for (int j = 0; j < 32; ++j) v[j] = std::cos(j * 6.283185308 / 32);
    Harmonics h(v, 32, -1.0, 1.0);
    h.Refresh();
    EXPECT_FALSE(h.Clipped());
    // The overall bar dragged to its end: gain 2.0.
    EXPECT_TRUE(h.ScrollBar(Harmonics::Bar::Overall, 0, ScrollCode::ThumbTrack, 100));
    EXPECT_TRUE(h.Clipped());
    EXPECT_DOUBLE_EQ(h.gain, 2.0);
    // Doubled, the peaks would be 2.0 and -2.0; they are held at the ends of the range given to
    // the constructor.
    EXPECT_DOUBLE_EQ(v[0], 1.0);
    EXPECT_DOUBLE_EQ(v[16], -1.0);
    // A refresh resets the gain.
    h.Refresh();
    EXPECT_DOUBLE_EQ(h.gain, 1.0);
}

TEST(HarmonicsTest, MovingALevelBarRebuildsThePoints) {
    double v[kMaxPoints] = {};
    Harmonics h(v, 32, -1.0, 1.0);
    h.Refresh();
    h.ScrollBar(Harmonics::Bar::Level, 1, ScrollCode::ThumbTrack, 50);
    EXPECT_DOUBLE_EQ(h.amplitude[1], 0.5);
    EXPECT_EQ(h.RowAt(1).levelText, "0.500");
    EXPECT_NEAR(v[0], 0.5, 1e-9);
    // Point 16 is half a period on from point 0, where the same cosine is at its lowest.
    EXPECT_NEAR(v[16], -0.5, 1e-6);
    // The phase bar runs from -pi to pi, so position 75 is -1 + 2 * 0.75 = 0.5 of pi. A quarter
    // period of shift brings the first point from 0.5 to zero.
    h.ScrollBar(Harmonics::Bar::Phase, 1, ScrollCode::ThumbTrack, 75);
    EXPECT_NEAR(h.phase[1], kPi / 2, 1e-9);
    EXPECT_EQ(h.RowAt(1).phaseText, "0.500");
    EXPECT_NEAR(v[0], 0.0, 1e-6);
}

}  // namespace
}  // namespace morvelin::testing
