// Readable, stable names for parameterised test cases: the case tables
// name each row (or the name is made from its content), so ctest lists
// and failures say what a case tests instead of printing its bytes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace morvelin::testing {

// A part of a test name made of `text`: letters and digits kept, runs of
// anything else one '_'; "Empty" when nothing is left.
inline std::string NamePart(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c))
            out += char(c);
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? std::string("Empty") : out;
}

// Names each case by its `name` member.
struct ByCaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return NamePart(info.param.name);
    }
};

}  // namespace morvelin::testing
