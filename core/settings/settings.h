// The private settings file: named sections of key=value lines.
//
// Format. A line "[Name]" starts a section; a line "key=value" inside a
// section is a setting. Section and key names are matched ignoring ASCII
// letter case, with blanks around them ignored. Values are read with the
// blanks around them removed and one pair of matching quotes ('...' or
// "...") taken off; a written text that begins or ends with a blank, or
// that is itself quoted, is written inside double quotes so that it reads
// back unchanged. Line breaks in a written text become blanks. Comments
// (";" or "#"), blank lines, lines that are none of these and lines before
// the first section are kept as they are whenever the file is rewritten;
// so are the order of the sections and keys and each line's end (LF or
// CR LF). When a section appears more than once, its blocks are searched
// in order and the first key found wins.
//
// Names. Characters that cannot be stored in a name are replaced by "_"
// both when reading and when writing, so such a name still round-trips:
// in section names "]", in key names "=" and a leading "[", ";" or "#",
// and line breaks and NUL in both.
//
// Integers are stored as decimal text. ReadIntSetting reads like the
// classic profile function: blanks, an optional sign and the leading
// decimal digits ("12abc" reads 12; text without a leading number, such
// as "abc", reads 0); the number is then cut to 16 bits, wrapping
// (70000 reads 4464, 65535 reads -1). A missing key, or a key present
// with the empty value, reads as the default.
//
// Location. SetSettingsPath wins; otherwise the environment variable
// MORVELIN_INI names the file; otherwise
// $XDG_CONFIG_HOME/morvelin/MORVELIN.INI, or
// ~/.config/morvelin/MORVELIN.INI when XDG_CONFIG_HOME is unset or not an
// absolute path. The folder is created on the first write.
//
// Reading and writing. The parsed file is kept in memory and read again
// when it changes on disk (modification time, size, file identity), so a
// read costs one stat when nothing changed and another process's change
// is seen at the next read. Every write goes to disk at once: the whole
// file is written to a temporary file in the same folder, flushed to disk
// and renamed over the original, so the file is never left half written.
// A missing file reads as empty. A file that exists but cannot be read is
// also read as empty, and it is never overwritten: the write is refused
// and reported once, so the user's file is not lost. A write that fails
// (full disk, read-only folder) is reported once per file and run with a
// warning box; the value still holds for the rest of the run.
#pragma once

#include <cstdint>
#include <string>

namespace morvelin {

// Integer setting as a 16-bit value; `def` when the key is missing.
int16_t ReadIntSetting(const std::string& section, const std::string& key, int16_t def);
std::string ReadTextSetting(const std::string& section, const std::string& key,
                            const std::string& def);
// Both writes return whether the file on disk now holds the value.
bool WriteIntSetting(const std::string& section, const std::string& key, int value);
// Writing the empty text keeps the key, with an empty value.
bool WriteTextSetting(const std::string& section, const std::string& key, const std::string& text);

// The path of the settings file in use.
std::string SettingsPath();
// Points the settings operations at another file (tests); the empty path
// returns to MORVELIN_INI or the default location.
void SetSettingsPath(const std::string& path);

// The text of the warning box shown when the settings file cannot be
// written; `reason` is the system's error text.
std::string SettingsWriteFailedText(const std::string& path, const std::string& reason);

}  // namespace morvelin
