/*
 * Sends lists of absolute paths through the encoder and back, then gives the decoder malformed
 * messages, each of which must yield no value instead of a partial list.
 */
#include "core/io/open_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace morvelin;

TEST(OpenRequestTest, PathsGoThereAndBackWhole) {
    // The last path has 1 + 4095 = 4096 characters and must still pass, while the 4097 in the next
    // test are refused.
    const std::vector<std::string> paths = {"/home/u/demo.ndx", "/tmp/with space/and\nline.ndr",
                                            std::string("/") + std::string(4095, 'x')};
    EXPECT_EQ(DecodeOpenRequest(EncodeOpenRequest(paths)), paths);
    // No files: only "come to the front".
    EXPECT_EQ(DecodeOpenRequest(EncodeOpenRequest({})), std::vector<std::string>{});
}

TEST(OpenRequestTest, AnythingElseIsDropped) {
    const std::string h = kOpenRequestHeader;
    std::string many = h;
    // The loop runs through the limit itself, so the message holds exactly one path too many.
    for (size_t i = 0; i <= kMaxOpenRequestFiles; ++i) many += "/f" + std::to_string(i) + '\0';
    const std::string cases[] = {
        "",
        "MORVELIN-OPEN 2\n/a.ndr" + std::string(1, '\0'),
        "/a.ndr" + std::string(1, '\0'),
        h + "relative.ndr" + std::string(1, '\0'),
        h + std::string(1, '\0'),                           // an empty path
        h + "/a.ndr",                                       // cut short: no last NUL
        h + "/" + std::string(4096, 'x') + '\0',            // a path too long
        h + std::string(kMaxOpenRequestBytes, '/') + '\0',  // a message too large
        many,                                               // too many files
    };
    for (const std::string& c : cases)
        EXPECT_FALSE(DecodeOpenRequest(c).has_value()) << c.substr(0, 40);
}
