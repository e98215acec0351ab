// Fuzz entry for the library index reader ("library.arc" is read from disk
// at every start): any bytes either read as a complete index, which then
// writes back to the same bytes' meaning, or count as an empty one.
#include <cstdlib>
#include <string>

#include "core/library/library.h"
#include "tests/fuzz/fuzz_targets.h"

int FuzzLibraryIndex(const uint8_t* data, size_t size) {
    using namespace morvelin;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::unique_ptr<LibRecord>> records;
    if (!ReadLibraryIndex(bytes, records)) {
        if (!records.empty()) std::abort();
        return 0;
    }
    // What was read writes and reads back to the same records.
    const std::string again = LibraryIndexData(records);
    std::vector<std::unique_ptr<LibRecord>> back;
    if (!ReadLibraryIndex(again, back) || back.size() != records.size()) std::abort();
    for (size_t i = 0; i < back.size(); ++i)
        if (back[i]->path != records[i]->path || back[i]->name != records[i]->name ||
            back[i]->time != records[i]->time)
            std::abort();
    for (const auto& r : records) (void)RecordGroup(*r);
    return 0;
}
