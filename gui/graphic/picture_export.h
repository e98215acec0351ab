// The graphic of a program written as a picture: PNG, SVG or PDF, chosen
// by the file's extension, at a size that holds the whole drawing. Used
// by File > "Export Picture..." and by `morvelin --export-picture`.
#pragma once

#include <string>

namespace morvelin {

class NdrFile;

inline constexpr const char* kExportPictureCaption = "Export Picture";

// Lays the program out (placing modules that have no position) and writes
// the picture. False, with the message in `error`, when the extension is
// none of .png, .svg, .pdf or the file cannot be written; `reason`, when
// given, then receives the system's reason. The picture is drawn in memory
// and written whole (core/io's ReplaceFileSafely): a folder, a FIFO or a
// read-only file is refused and never blocks.
bool ExportProgramPicture(NdrFile& program, const std::string& path, std::string& error,
                          std::string* reason = nullptr);

// The command line `morvelin --export-picture OUT FILE`: reads FILE with
// the module database of the settings and writes OUT. The exit status;
// a failure's message goes to stderr.
int RunExportPicture(const std::string& out, const std::string& file);

}  // namespace morvelin
