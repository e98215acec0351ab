// The private settings file: named sections of key=value lines.
//
// Section and key names are matched ignoring letter case; integers are
// stored as decimal text. The file lives at
// $XDG_CONFIG_HOME/morvelin/MORVELIN.INI (~/.config when unset); the
// environment variable MORVELIN_INI names another file.
#pragma once

#include <cstdint>
#include <string>

namespace morvelin {

// Integer setting as a 16-bit value; `def` when the key is missing.
int16_t ReadIntSetting(const std::string& section, const std::string& key, int16_t def);
std::string ReadTextSetting(const std::string& section, const std::string& key,
                            const std::string& def);
void WriteIntSetting(const std::string& section, const std::string& key, int value);
// Writing the empty text keeps the key, with an empty value.
void WriteTextSetting(const std::string& section, const std::string& key,
                      const std::string& text);

// The path of the settings file in use.
std::string SettingsPath();
// Points the settings operations at another file (tests, MORVELIN_INI).
void SetSettingsPath(const std::string& path);

}  // namespace morvelin
