// qv-default-screens DATA_DIR: writes the default screens and their list
// into the data folder of the source tree (DATA_DIR/Data, DATA_DIR/Screens),
// taking the style from DATA_DIR/Themes/Quorvane Default.
#include "DefaultScreens.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

// Reads the theme XML into a style, has MakeDefaultScreenFiles turn that style into pairs of
// relative path and bytes, and writes each pair below the data folder. The first failed write ends
// the run with status 1, leaving the files written before it in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qv-default-screens DATA_DIR\n";
        return 64;
    }
    namespace fs = std::filesystem;
    const fs::path data = argv[1];
    std::ifstream themeFile(data / "Themes" / "Quorvane Default" / "Quorvane Default.xml", std::ios::binary);
    std::stringstream theme;
    theme << themeFile.rdbuf();
    CStyleData style;
    if (!themeFile || !qvdata::ReadThemeStyle(theme.str(), style)) {
        std::cerr << "qv-default-screens: cannot read the default theme\n";
        return 1;
    }
    for (const auto& [rel, bytes] : qvdata::MakeDefaultScreenFiles(style)) {
        std::string host = rel;
        // The relative paths may hold backslashes, which a host path would take as part of a file
        // name rather than as folder separators.
        for (char& c : host)
            if (c == '\\') c = '/';
        const fs::path target = data / host;
        // The error code is not tested: when the folder is missing, opening the file fails and the
        // check of the stream reports it.
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) {
            std::cerr << "qv-default-screens: cannot write " << target << "\n";
            return 1;
        }
    }
    return 0;
}
