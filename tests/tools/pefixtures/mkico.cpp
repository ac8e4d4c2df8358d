// Writes the icon of the PE fixtures.
#include "IcoMaker.h"

#include <cstdio>

// Saves a two-image icon, 16 and 32 pixels wide, to the given path; status 1 means opening,
// writing or closing failed.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkico <out.ico>\n");
        return 2;
    }
    std::string ico = qvtest::MakeIco({16, 32}, 7);
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    bool ok = std::fwrite(ico.data(), 1, ico.size(), f) == ico.size();
    // fclose comes first so that the file is closed even after a short write.
    return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
