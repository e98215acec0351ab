/*
 * Recognizes options, extracts their values and checks numbers; OptionValue relies on IsOption
 * having matched the same argument and name first.
 */
#include "cli/options.h"

#include <cstdlib>

#include "cli/cli_command.h"

namespace morvelin::cli {

bool IsOption(const std::string& arg, const std::string& name) {
    return arg == name || arg.rfind(name + "=", 0) == 0;
}

bool OptionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                 std::string& value) {
    const std::string& arg = args[i];
    if (arg != name) {
        // For "--channels=8" the name has 10 characters, so the value starts at index 11;
        // "--channels=" gives an empty value.
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= args.size()) {
        PrintError(name + " needs a value");
        return false;
    }
    value = args[++i];
    return true;
}

bool WholeNumber(const std::string& text, long min, long max, long& number) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < min || n > max) return false;
    number = n;
    return true;
}

}  // namespace morvelin::cli
