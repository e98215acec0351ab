// The model's storage: the object pool and the table of instance names.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/program/module_field.h"
#include "core/program/name_table.h"
#include "core/program/object_pool.h"

using namespace morvelin;

namespace {

TEST(ObjectPool, HandsOutDistinctBlocksReusesFreedOnesAndLetsGoWhenEmpty) {
    ObjectPool pool(24, 4);
    std::set<void*> seen;
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) {  // chunks of 4, 8 blocks
        void* p = pool.Allocate();
        EXPECT_TRUE(seen.insert(p).second);
        // Each block is usable whole: write it all.
        std::memset(p, i, 24);
        blocks.push_back(p);
    }
    EXPECT_EQ(pool.LiveCount(), 10u);
    EXPECT_EQ(pool.BytesHeld(), 12u * 24u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(blocks[size_t(i)])[23], i) << i;

    // A freed block is the next one given, before the chunks grow.
    pool.Release(blocks[3]);
    EXPECT_EQ(pool.Allocate(), blocks[3]);
    EXPECT_EQ(pool.BytesHeld(), 12u * 24u);

    for (void* p : blocks) pool.Release(p);
    EXPECT_EQ(pool.LiveCount(), 0u);
    EXPECT_EQ(pool.BytesHeld(), 0u);
    // And it starts again from nothing.
    void* again = pool.Allocate();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(pool.BytesHeld(), 4u * 24u);
    pool.Release(again);
}

TEST(ObjectPool, FieldsMadeOneAfterAnotherLieTogether) {
    if (!kPoolObjects) GTEST_SKIP() << "fields come from the heap under AddressSanitizer";
    std::vector<std::unique_ptr<ModuleField>> fields;
    for (int i = 0; i < 8; ++i) fields.push_back(std::make_unique<ModuleField>());
    int adjacent = 0;
    for (size_t i = 1; i < fields.size(); ++i) {
        const auto* a = reinterpret_cast<const char*>(fields[i - 1].get());
        const auto* b = reinterpret_cast<const char*>(fields[i].get());
        adjacent += b - a == std::ptrdiff_t(PoolOf<ModuleField>().BlockSize());
    }
    // A chunk boundary may fall among them once.
    EXPECT_GE(adjacent, 6);
}

const ModuleField* F(int i) {
    return reinterpret_cast<const ModuleField*>(std::uintptr_t(16 * (i + 1)));
}

TEST(NameTable, AgreesWithAPlainMapThroughAddsRemovalsAndGrowth) {
    // The table against a map of folded names, over enough names to grow
    // it many times, with names taken away (their slots stay until the
    // table grows) and added again.
    NameTable table;
    table.Clear();
    std::map<std::string, std::pair<int, std::vector<const ModuleField*>>> model;
    auto fold = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return s;
    };
    auto add = [&](const std::string& name, int field, int pos) {
        table.Add(name, F(field), pos);
        auto [it, added] = model.try_emplace(fold(name), pos, std::vector<const ModuleField*>{});
        if (it->second.first < 0) it->second.first = pos;
        it->second.second.push_back(F(field));
    };
    auto remove = [&](const std::string& name, int field) {
        const bool gone = table.RemoveField(name, F(field));
        auto it = model.find(fold(name));
        bool modelGone = false;
        if (it != model.end()) {
            std::erase(it->second.second, F(field));
            if (it->second.second.empty()) {
                model.erase(it);
                modelGone = true;
            }
        }
        EXPECT_EQ(gone, modelGone) << name;
    };
    for (int i = 0; i < 3000; ++i) add((i % 2 ? "Mod" : "mod") + std::to_string(i), i, i);
    add("MOD7", 5000, 9000);  // a second field of one name keeps the first position
    add("", 5001, 9001);      // the empty name is a name like any other
    for (int i = 0; i < 3000; i += 3) remove("mod" + std::to_string(i), i);
    remove("mod7", 7);
    remove("nothing", 1);
    for (int i = 0; i < 600; i += 3) add("MOD" + std::to_string(i), 10000 + i, 20000 + i);

    EXPECT_EQ(table.NameCount(), model.size());
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "mOd" + std::to_string(i);
        auto it = model.find(fold(name));
        EXPECT_EQ(table.FirstPosition(name), it == model.end() ? -1 : it->second.first) << name;
        std::vector<const ModuleField*> fields;
        table.ForEachField(name, [&](const ModuleField* f) { fields.push_back(f); });
        EXPECT_EQ(fields, it == model.end() ? std::vector<const ModuleField*>{} : it->second.second)
            << name;
    }
    // Taking a field off leaves the position to the caller (the program
    // works out the new first module itself).
    EXPECT_EQ(table.FirstPosition("mod7"), 7);
    EXPECT_TRUE(table.HeldByOther("mod7", nullptr));
    EXPECT_FALSE(table.HeldByOther("mod7", F(5000)));
    EXPECT_EQ(table.FirstPosition(""), 9001);
    EXPECT_EQ(table.FirstPosition("mod"), -1);
    EXPECT_EQ(table.FirstPosition("mod10 "), -1);
}

}  // namespace
