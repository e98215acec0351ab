// Reading a command's options: "--name VALUE", and "--name=VALUE" where a
// command takes that form, and whole numbers given to them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace morvelin::cli {

// Whether `arg` is the option `name`, alone or as "name=VALUE".
bool IsOption(const std::string& arg, const std::string& name);

// The value of the option `name` standing at args[i]: the text after '='
// when the argument is "name=VALUE", otherwise the next argument (and `i`
// moves onto it). False, after "NAME needs a value", when there is none.
bool OptionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                 std::string& value);

// The text as a whole decimal number from `min` to `max`; false when it is
// empty, holds anything else or lies outside.
bool WholeNumber(const std::string& text, long min, long max, long& number);

}  // namespace morvelin::cli
