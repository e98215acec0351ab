// Connector slots and rows of a module box.
#include <gtest/gtest.h>

#include "core/layout/module_layout.h"
#include "core/program/field_attributes.h"
#include "tests/core/program/model_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.ParseText(Desc("TYPE:OPERATOR;OPERATOR_NAME:LAY|TYPE:ED_STRING;NAME:opstart_name|"
                          "TYPE:SIGNAL;NAME:s1;CONNECT_TAG:s1|TYPE:SIGNAL;NAME:s2;CONNECT_TAG:s2|"
                          "TYPE:CONTROL;NAME:c1;CONNECT_TAG:c1|TYPE:CONTROL;NAME:c2;CONNECT_TAG:c2|"
                          "TYPE:ED_SIGNAL;NAME:i1|TYPE:ED_SIGNAL;NAME:i2|TYPE:ED_SIGNAL;NAME:i3|"
                          "TYPE:ED_SIGNAL;NAME:i4|TYPE:ED_SIGNAL;NAME:i5|TYPE:ED_INT;NAME:p|"
                          "TYPE:OPERATOREND") +
                     Desc("TYPE:OPERATOR;OPERATOR_NAME:PARAMS|TYPE:ED_STRING;NAME:opstart_name|"
                          "TYPE:ED_INT;NAME:p|TYPE:OPERATOREND"));
        ASSERT_EQ(BuildModule(db, nullptr, "LAY", m), kBuildDone);
    }
    std::vector<int> Slots() const {
        std::vector<int> s;
        for (const ModuleField* f : m.fields()) s.push_back(f->m_Slot);
        return s;
    }
    NdrDbase db;
    Module m;
};

TEST_F(LayoutTest, SlotsAndRows) {
    // Signal outputs first, then control; inputs from the top.
    EXPECT_EQ(LayoutModule(kShowAll, m), 6);
    EXPECT_EQ(Slots(), (std::vector<int>{0, -1, -2, -3, -4, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(m.m_LayoutDirty, 0);
    EXPECT_EQ(m.m_Box.height(), 150);
    EXPECT_EQ(m.m_Box.width(), 100);

    // Signal kind off: the control outputs move up to -1 and -2.
    EXPECT_EQ(LayoutModule(kShowControl | kShowUnconnected, m), 4);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 0, 0, -1, -2, 0, 0, 0, 0, 0, 0}));

    // Unconnected connectors hidden: only the connected input keeps a slot.
    ModuleField out;  // a source for i3
    m.FieldAt(7)->LinkSource(&out);
    EXPECT_EQ(LayoutModule(kShowSignal, m), 4);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    m.FieldAt(7)->LinkSource(nullptr);

    // Hidden fields take no slot and count as hidden.
    m.FieldAt(5)->m_Level = 1;
    EXPECT_EQ(LayoutModule(kShowAll, m), 5);
    EXPECT_EQ(m.m_HiddenCount, 1);
    EXPECT_EQ(m.FieldAt(5)->m_Slot, 0);
    EXPECT_EQ(m.FieldAt(6)->m_Slot, 1);
}

TEST_F(LayoutTest, ModulesWithoutConnectorsVanishUntilAFieldIsHidden) {
    Module params;
    ASSERT_EQ(BuildModule(db, nullptr, "PARAMS", params), kBuildDone);
    SetBox(300, 100, 100, params);
    EXPECT_EQ(LayoutModule(kShowAll, params), 0);
    EXPECT_EQ(params.m_Box.left, 300);  // box unchanged
    params.FieldAt(1)->m_Level = 1;
    EXPECT_EQ(LayoutModule(kShowAll, params), 4);
    EXPECT_EQ(params.m_Box.height(), 100);
}

TEST_F(LayoutTest, SetBoxUsesTheRows) {
    m.m_Rows = 6;
    EXPECT_EQ(SetBox(10, 20, -5, m), (Rect16{10, 20, 110, 170}));
    EXPECT_EQ(SetBox(10, 20, 200, m), (Rect16{10, 20, 210, 320}));
    // Positions beyond 16 bits are held at the edge, never wrapped.
    EXPECT_EQ(SetBox(40000, -40000, 100, m).left, 32767);
    EXPECT_EQ(m.m_Box.top, -32768);
}

}  // namespace
