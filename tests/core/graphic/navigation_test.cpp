// Finding one's way with the keyboard: the module an arrow key goes to,
// Tab's order, the names "Go to module" completes and resolves.
#include <gtest/gtest.h>

#include "core/graphic/graphic_geometry.h"
#include "core/graphic/graphic_navigation.h"
#include "tests/core/graphic/graphic_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

class NavigationTest : public GraphicTest {
protected:
    void SetUp() override {
        GraphicTest::SetUp();
        Load(
            "HEADM adc \"Nav\" t adc-null adc-null\r\n; a comment has no box\r\n"
            "KNOB a 0.1\r\nKNOB b 0.2\r\nKNOB c 0.3\r\nKNOB d 0.4\r\nKNOB e 0.5\r\n"
            "KNOB f 0.6\r\nKNOB g 0.7\r\nKNOB h 0.8\r\nKNOB i 0.9\r\nTAIL tail\r\n");
        // a b c . . h        (h far to the right, a little lower)
        //  i                 (near d and e, but off every straight line)
        // d e f
        //
        //   g                (far below e, a little to the right)
        place("a", 0, 0);
        place("b", 300, 0);
        place("c", 600, 0);
        place("h", 1200, 20);
        place("i", 100, 120);
        place("d", 0, 300);
        place("e", 300, 300);
        place("f", 600, 300);
        place("g", 320, 900);
    }
    void place(const char* name, int x, int y) {
        M(name)->m_Box = Rect16{int16_t(x), int16_t(y), int16_t(x + 100), int16_t(y + 100)};
    }
    std::string go(const char* from, StepDirection d) const {
        const Module* to = NearestInDirection(NavigableModules(*program), *M(from), d);
        return to ? InstanceName(*to) : "-";
    }
};

TEST_F(NavigationTest, ArrowsGoToTheNearestModuleThatWay) {
    struct Row {
        const char* from;
        StepDirection direction;
        const char* to;
    };
    using D = StepDirection;
    const Row rows[] = {
        {"e", D::Left, "d"},  {"e", D::Right, "f"}, {"e", D::Up, "b"},
        {"e", D::Down, "g"},                        // far below, but the only one that way
        {"a", D::Left, "-"},  {"a", D::Up, "-"},    // nothing there: the selection stays
        {"a", D::Right, "b"}, {"a", D::Down, "d"},  // i is nearer but to the side
        {"d", D::Right, "e"},                       // straight ahead beats the nearer i
        {"c", D::Right, "h"}, {"c", D::Down, "f"},  {"g", D::Up, "e"},
        {"h", D::Left, "c"},  {"i", D::Down, "d"},  {"i", D::Up, "a"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(go(r.from, r.direction), r.to)
            << "from " << r.from << " dir " << int(r.direction);
}

TEST_F(NavigationTest, TiesGoToTheEarlierModuleInProgramOrder) {
    place("d", 0, 600);
    place("f", 600, 600);  // d and f equally far below e, to either side
    place("g", 300, 2000);
    EXPECT_EQ(go("e", StepDirection::Down), "d");
}

TEST_F(NavigationTest, TabGoesThroughProgramOrderAndWraps) {
    const std::vector<Module*> mods = NavigableModules(*program);
    ASSERT_EQ(mods.size(), 9u);  // the head, the tail and the comment have no box
    EXPECT_EQ(NextInOrder(mods, nullptr, true), M("a"));
    EXPECT_EQ(NextInOrder(mods, nullptr, false), M("i"));
    EXPECT_EQ(NextInOrder(mods, M("a"), true), M("b"));
    EXPECT_EQ(NextInOrder(mods, M("i"), true), M("a"));
    EXPECT_EQ(NextInOrder(mods, M("a"), false), M("i"));
    EXPECT_EQ(NextInOrder({}, nullptr, true), nullptr);
}

TEST_F(NavigationTest, KeyboardStepIsOneGridStep) {
    EXPECT_EQ(KeyboardStep(StepDirection::Left).x, -kGridStep);
    EXPECT_EQ(KeyboardStep(StepDirection::Down).y, kGridStep);
    EXPECT_EQ(KeyboardStep(StepDirection::Down).x, 0);
    EXPECT_EQ(ReadableRatio(0.1f), kReadableRatio);
    EXPECT_EQ(ReadableRatio(2.0f), 2.0f);
}

TEST_F(NavigationTest, GoToCompletesAndResolvesInstanceAndOperatorNames) {
    const std::vector<std::string> names = GoToCompletions(*program);
    // Nine instance names and the one operator name, each once.
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "a");
    EXPECT_EQ(std::count(names.begin(), names.end(), "KNOB"), 1);
    EXPECT_EQ(ResolveGoTo(*program, "E", nullptr), M("e"));
    // Confirming a part of a name: the one name holding it, else as typed.
    EXPECT_EQ(CompleteGoTo(names, "NO"), "KNOB");
    EXPECT_EQ(CompleteGoTo(names, "b"), "b");  // equal to a name, though KNOB holds it too
    EXPECT_EQ(CompleteGoTo({"dly", "DELAY"}, "l"), "l");
    EXPECT_EQ(CompleteGoTo(names, ""), "");
    // An operator name walks through its modules, wrapping round.
    EXPECT_EQ(ResolveGoTo(*program, "knob", nullptr), M("a"));
    EXPECT_EQ(ResolveGoTo(*program, "knob", M("a")), M("b"));
    EXPECT_EQ(ResolveGoTo(*program, "KNOB", M("i")), M("a"));
    EXPECT_EQ(ResolveGoTo(*program, "nosuch", nullptr), nullptr);
    EXPECT_EQ(ResolveGoTo(*program, "", nullptr), nullptr);
}

}  // namespace
