// Undo groups: recording, the history limit, naming, dumping, closing.
#include "core/undo/undo.h"

#include <gtest/gtest.h>

#include "core/undo/document_history.h"

using namespace morvelin;

namespace {

// A step that counts how often it was undone and when it died.
struct Probe : UndoStep {
    Probe(std::string name, std::vector<std::string>* log)
        : UndoStep(std::move(name)), m_Log(log) {}
    ~Probe() override { m_Log->push_back("~" + m_Name); }
    void Undo() override {
        m_Log->push_back("undo " + m_Name);
        // Anything recorded while undoing goes nowhere.
        RecordUndo(std::make_unique<UndoStep>("while undoing"));
    }
    std::vector<std::string>* m_Log;
};

TEST(Undo, HistoryKeepsTheNewest101) {
    std::vector<std::string> log;
    UndoGroup root;
    for (int i = 0; i < 150; ++i) {
        ScopedUndoGroup cmd("cmd" + std::to_string(i));
        RecordUndo(std::make_unique<Probe>("s" + std::to_string(i), &log));
        cmd.commit();
    }
    EXPECT_EQ(root.StepCount(), 101u);
    EXPECT_EQ(root.RecordedCount(), 150);
    EXPECT_EQ(root.GetName(), "cmd149");
    EXPECT_EQ(root.MenuText(), "Undo cmd149\tCtl+Z");
    EXPECT_EQ(log.front(), "~s0");  // the oldest were destroyed
    log.clear();
    root.UndoSteps(1000);
    EXPECT_EQ(root.StepCount(), 0u);
    // Undoing everything does not bring the count back to 0.
    EXPECT_EQ(root.RecordedCount(), 49);
    // The undone steps are kept for Redo, newest undone first.
    ASSERT_EQ(log.size(), 101u);
    EXPECT_EQ(log[0], "undo s149");
    EXPECT_EQ(log[1], "undo s148");
    EXPECT_EQ(log.back(), "undo s49");
    EXPECT_EQ(root.RedoCount(), 101u);
    EXPECT_EQ(root.RedoName(), "cmd49");
    EXPECT_EQ(CurrentUndoGroup(), &root);
    // A new step ends them, newest first, as undoing used to.
    log.clear();
    RecordUndo(std::make_unique<UndoStep>("new"));
    EXPECT_FALSE(root.HasRedo());
    ASSERT_EQ(log.size(), 101u);
    EXPECT_EQ(log[0], "~s149");
    EXPECT_EQ(log.back(), "~s49");
}

// A step that logs its undo and redo.
struct Twoway : Probe {
    using Probe::Probe;
    void Redo() override {
        m_Log->push_back("redo " + m_Name);
        RecordUndo(std::make_unique<UndoStep>("while redoing"));
    }
};

TEST(Undo, RedoDoesGroupsAgainOldestFirstAndCounts) {
    std::vector<std::string> log;
    UndoGroup root;
    for (const char* name : {"a", "b"}) {
        ScopedUndoGroup cmd(std::string("cmd ") + name);
        RecordUndo(std::make_unique<Twoway>(std::string(name) + "1", &log));
        RecordUndo(std::make_unique<Twoway>(std::string(name) + "2", &log));
        cmd.commit();
    }
    root.UndoSteps(2);
    EXPECT_EQ(root.RecordedCount(), 0);
    EXPECT_EQ(root.RedoMenuText(), "Redo cmd a");
    log.clear();
    root.RedoSteps(1);
    EXPECT_EQ(log, (std::vector<std::string>{"redo a1", "redo a2"}));
    EXPECT_EQ(root.RecordedCount(), 1);
    EXPECT_EQ(root.GetName(), "cmd a");
    EXPECT_EQ(root.RedoName(), "cmd b");
    // Undo takes the redone group back again, newest step first.
    log.clear();
    root.UndoSteps(1);
    EXPECT_EQ(log, (std::vector<std::string>{"undo a2", "undo a1"}));
    root.RedoSteps(5);  // more than there are: both, then nothing
    EXPECT_EQ(root.RecordedCount(), 2);
    EXPECT_FALSE(root.HasRedo());
    EXPECT_EQ(root.RedoMenuText(), "Redo ");
    // Nothing recorded while redoing reaches the history.
    EXPECT_EQ(root.StepCount(), 2u);
}

// The recorded count is 16 bits; it stops at its limit instead of wrapping
// round to a value that undoing could bring back to 0 (which would mark a
// changed document unmodified).
TEST(Undo, RecordedCountDoesNotWrap) {
    UndoGroup root;
    for (int i = 0; i < 65537; ++i) RecordUndo(std::make_unique<UndoStep>("s"));
    EXPECT_EQ(root.RecordedCount(), INT16_MAX);
    root.UndoSteps(1);
    EXPECT_EQ(root.RecordedCount(), INT16_MAX - 1);
}

// The limit is the history's: the group of one command keeps every step,
// and undoing the command undoes all of them, newest first.
TEST(Undo, ACommandKeepsEveryStepAndTheHistoryItsLimit) {
    std::vector<std::string> log;
    UndoGroup root;
    EXPECT_TRUE(root.IsHistory());
    {
        ScopedUndoGroup cmd("big");
        EXPECT_FALSE(cmd.group()->IsHistory());
        for (int i = 0; i < 5000; ++i) RecordUndo(std::make_unique<Probe>(std::to_string(i), &log));
        EXPECT_EQ(cmd.group()->StepCount(), 5000u);
        cmd.commit();
    }
    EXPECT_TRUE(log.empty());  // nothing was dropped
    root.UndoSteps(1);
    ASSERT_EQ(log.size(), 5000u);
    EXPECT_EQ(log[0], "undo 4999");  // newest first
    EXPECT_EQ(log.back(), "undo 0");
    log.clear();
    root.RedoSteps(1);
    root.UndoSteps(1);
    EXPECT_EQ(log.size(), 5000u);  // Redo gave back the whole command too
}

// The saved point: Undo and Redo come back to it; a command recorded after
// undoing past it, or the limit dropping what led there, loses it.
TEST(Undo, SavedPointFollowsUndoRedoAndTheLimit) {
    UndoGroup root;
    EXPECT_TRUE(root.AtSavedPoint());  // a new history stands at its file
    RecordUndo(std::make_unique<UndoStep>("a"));
    EXPECT_FALSE(root.AtSavedPoint());
    root.MarkSaved();
    RecordUndo(std::make_unique<UndoStep>("b"));
    root.UndoSteps(1);
    EXPECT_TRUE(root.AtSavedPoint());
    root.UndoSteps(1);
    EXPECT_FALSE(root.AtSavedPoint());  // before the save: differs from the file
    root.RedoSteps(2);
    EXPECT_FALSE(root.AtSavedPoint());
    root.UndoSteps(1);
    EXPECT_TRUE(root.AtSavedPoint());
    root.UndoSteps(1);
    RecordUndo(std::make_unique<UndoStep>("c"));  // "a" and "b" cannot come back
    root.UndoSteps(1);
    EXPECT_FALSE(root.AtSavedPoint());

    // Saved after the first of 150 commands: when the limit drops that
    // one, undoing everything gives the saved program; when it drops the
    // next, nothing does any more.
    SetCurrentUndoGroup(nullptr);
    UndoGroup other;
    RecordUndo(std::make_unique<UndoStep>("first"));
    other.MarkSaved();
    for (int i = 0; i < 101; ++i) RecordUndo(std::make_unique<UndoStep>("s"));
    other.UndoSteps(1000);
    EXPECT_TRUE(other.AtSavedPoint());
    other.RedoSteps(1000);
    RecordUndo(std::make_unique<UndoStep>("s"));
    other.UndoSteps(1000);
    EXPECT_FALSE(other.AtSavedPoint());
    SetCurrentUndoGroup(nullptr);
}

TEST(Undo, CurrentGroupFollowsOpenAndClose) {
    EXPECT_EQ(CurrentUndoGroup(), nullptr);
    {
        UndoGroup root;
        EXPECT_EQ(CurrentUndoGroup(), &root);
        auto a = std::make_unique<UndoGroup>("a");
        EXPECT_EQ(CurrentUndoGroup(), a.get());
        EXPECT_EQ(a->ParentGroup(), &root);
        a->Close();
        EXPECT_EQ(CurrentUndoGroup(), &root);
        a->Close();  // closed: nothing changes
        EXPECT_EQ(CurrentUndoGroup(), &root);
        {
            // Destroying a group closes it: its parent becomes current. A
            // group whose parent died closes without changing anything.
            auto parent = std::make_unique<UndoGroup>("p");
            auto child = std::make_unique<UndoGroup>("c");
            parent.reset();
            EXPECT_EQ(CurrentUndoGroup(), &root);
            SetCurrentUndoGroup(child.get());
            child->Close();
            EXPECT_EQ(CurrentUndoGroup(), child.get());
        }
        // Destroying the current group never leaves it current.
        EXPECT_EQ(CurrentUndoGroup(), nullptr);
        SetCurrentUndoGroup(&root);
        {
            ScopedUndoGroup abandoned("x");
            RecordUndo(std::make_unique<UndoStep>("lost"));
        }
        EXPECT_EQ(root.StepCount(), 0u);  // destroyed, not recorded
        EXPECT_EQ(CurrentUndoGroup(), &root);
    }
    EXPECT_EQ(CurrentUndoGroup(), nullptr);
    // No current group: recording does nothing and nothing breaks.
    RecordUndo(std::make_unique<UndoStep>("nowhere"));
    RecordUndo(nullptr, nullptr);
    UndoSteps(1, nullptr);
}

TEST(Undo, NamesAndDump) {
    UndoGroup root;
    std::string out;
    root.Dump(out, 0);
    EXPECT_EQ(out, "\"\"\r\n");
    EXPECT_EQ(root.GetName(), "");
    {
        ScopedUndoGroup cmd("Delete Modules");
        RecordUndo(std::make_unique<UndoStep>("ChangeSource"));
        {
            ScopedUndoGroup inner("");
            RecordUndo(std::make_unique<UndoStep>("DeleteModule"));
            inner.commit();
        }
        cmd.commit();
    }
    EXPECT_EQ(root.GetName(), "Delete Modules");
    out.clear();
    root.Dump(out, 0);
    EXPECT_EQ(out, "\"\"\r\n.Delete Modules\r\n..ChangeSource\r\n..\"\"\r\n...DeleteModule\r\n");
    const UndoStep* unnamed = static_cast<const UndoGroup*>(root.NewestStep())->NewestStep();
    EXPECT_EQ(unnamed->GetName(), "DeleteModule");  // an unnamed group takes its newest step's name
}

}  // namespace

namespace {

TEST(Undo, SuppressedChangesAreNotKept) {
    std::vector<std::string> log;
    UndoGroup root;
    {
        SuppressUndo quiet;
        EXPECT_FALSE(UndoRecording());
        RecordUndo(std::make_unique<Probe>("quiet", &log));
        EXPECT_EQ(log, std::vector<std::string>{"~quiet"});  // dropped at once
        {
            // A command inside ends up nowhere either.
            ScopedUndoGroup cmd("inner");
            EXPECT_TRUE(UndoRecording());
            cmd.commit();
        }
    }
    EXPECT_EQ(CurrentUndoGroup(), &root);
    EXPECT_EQ(root.StepCount(), 0u);
    EXPECT_TRUE(UndoRecording());
}

// A command of one document records into that document's history, and
// the history in front is current again afterwards.
TEST(Undo, HistoryScopeMakesTheDocumentsHistoryCurrent) {
    std::unique_ptr<UndoGroup> a = NewHistoryRoot();
    std::unique_ptr<UndoGroup> b = NewHistoryRoot();
    EXPECT_EQ(CurrentUndoGroup(), nullptr);  // making a root changes nothing
    SetFrontHistory(a.get());
    EXPECT_EQ(CurrentUndoGroup(), a.get());
    {
        HistoryScope command(b.get());
        EXPECT_EQ(CurrentUndoGroup(), b.get());
        ScopedUndoGroup group("Delete Modules");
        RecordUndo(std::make_unique<UndoStep>("step"));
        group.commit();
        {
            HistoryScope nested(a.get());  // a dialog's command of the other document
            RecordUndo(std::make_unique<UndoStep>("in a"));
        }
        EXPECT_EQ(CurrentUndoGroup(), b.get());
    }
    EXPECT_EQ(CurrentUndoGroup(), a.get());
    EXPECT_EQ(b->StepCount(), 1u);
    EXPECT_EQ(b->GetName(), "Delete Modules");
    EXPECT_EQ(a->StepCount(), 1u);
    EXPECT_EQ(a->GetName(), "in a");
    // A scope without a history records nothing.
    {
        HistoryScope none(nullptr);
        EXPECT_FALSE(UndoRecording());
    }
    EXPECT_EQ(CurrentUndoGroup(), a.get());

    // The front changes while a command runs (it opened a window): the new
    // front is current once the command ends.
    {
        HistoryScope command(a.get());
        HistoryScope nested(a.get());
        SetFrontHistory(b.get());
        EXPECT_EQ(CurrentUndoGroup(), a.get());
    }
    EXPECT_EQ(CurrentUndoGroup(), b.get());

    // A command that closes the front document: no group is current after.
    {
        HistoryScope command(b.get());
        b.reset();
    }
    EXPECT_EQ(CurrentUndoGroup(), nullptr);

    // A command that gives the front document a new history root leaves
    // the new root current; another document's command leaves the front
    // history current.
    SetFrontHistory(a.get());
    {
        HistoryScope command(a.get());
        a.reset();
        SetCurrentUndoGroup(nullptr);
        a = std::make_unique<UndoGroup>(std::string(), true);
    }
    EXPECT_EQ(CurrentUndoGroup(), a.get());
    std::unique_ptr<UndoGroup> c = NewHistoryRoot();
    {
        HistoryScope command(c.get());
        c.reset();
        c = NewHistoryRoot();
    }
    EXPECT_EQ(CurrentUndoGroup(), a.get());
    SetFrontHistory(nullptr);
}

}  // namespace

namespace {

// The position tells a history after Undo and a new step from the one
// before the Undo, though both hold as many steps.
TEST(Undo, PositionFollowsUndoRedoAndNewSteps) {
    UndoGroup root;
    EXPECT_EQ(root.Position(), 0u);
    RecordUndo(std::make_unique<UndoStep>("a"));
    const uint64_t afterA = root.Position();
    RecordUndo(std::make_unique<UndoStep>("b"));
    const uint64_t afterB = root.Position();
    EXPECT_NE(afterA, afterB);
    root.UndoSteps(1);
    EXPECT_EQ(root.Position(), afterA);
    root.RedoSteps(1);
    EXPECT_EQ(root.Position(), afterB);
    root.UndoSteps(1);
    RecordUndo(std::make_unique<UndoStep>("c"));
    EXPECT_EQ(root.RecordedCount(), 2);
    EXPECT_NE(root.Position(), afterB);
    root.UndoSteps(2);
    EXPECT_EQ(root.Position(), 0u);
}

// A document's modified state follows its history and is announced.
TEST(Undo, DocumentHistoryDerivesModifiedAndAnnouncesIt) {
    SetCurrentUndoGroup(nullptr);
    DocumentHistory doc(true);
    int announced = 0;
    doc.SetListener([&] { ++announced; });
    EXPECT_FALSE(doc.IsModified());
    RecordUndo(std::make_unique<UndoStep>("a"));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(announced, 1);
    doc.Root()->UndoSteps(1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(announced, 2);
    // A change no step holds stays until the next save, Undo or not.
    doc.MarkChangedOutside();
    EXPECT_TRUE(doc.IsModified());
    doc.Root()->RedoSteps(1);
    doc.Root()->UndoSteps(1);
    EXPECT_TRUE(doc.IsModified());
    doc.MarkSaved();
    EXPECT_FALSE(doc.IsModified());
    // The program replaced while modified: no Undo makes it unmodified.
    RecordUndo(std::make_unique<UndoStep>("b"));
    const int before = announced;
    doc.Reset(true);
    EXPECT_GT(announced, before);
    EXPECT_EQ(CurrentUndoGroup(), doc.Root());  // the new history is current
    EXPECT_FALSE(doc.Root()->HasSteps());
    EXPECT_TRUE(doc.IsModified());
    RecordUndo(std::make_unique<UndoStep>("c"));
    doc.Root()->UndoSteps(1);
    EXPECT_TRUE(doc.IsModified());
    doc.Reset(false);  // replaced while unmodified (received, never changed)
    EXPECT_FALSE(doc.IsModified());
    SetCurrentUndoGroup(nullptr);
}

}  // namespace
