// Writes the generated pages of the manual and its help project into a
// folder, for the build to turn into the help file:
//   morvelin-help-project OUT_DIR
// The hand-written pages are copied beside them by the build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/help/help_pages.h"

namespace {

bool Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::fprintf(stderr, "morvelin-help-project: cannot write %s\n", path.c_str());
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: morvelin-help-project OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::vector<morvelin::HelpPage> pages = morvelin::CommandPages();
    for (const morvelin::HelpPage& p : pages)
        if (!Write(dir / p.file, p.html)) return 1;
    return Write(dir / "morvelin.qhp", morvelin::HelpProjectXml(pages)) ? 0 : 1;
}
