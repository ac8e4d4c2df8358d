// Host tool of the data build: writes the stand-in launcher's icon and
// enciphers the stand-in runtimes with the runtime data key.
//   qv_standin ico OUT
//   qv_standin encipher SOURCE TARGET
//   qv_standin bmp OUT WIDTH HEIGHT      (a 24-bit banner picture)
#include "core/BlowfishCipher.h"
#include "core/RuntimeDataKey.h"
#include "platform/WinPath.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Appends the low 16 bits, low byte first, as icon and bitmap files store numbers: 0x1234 becomes
// the bytes 34 12.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A 16 and a 32 pixel image, 32 bits each.
std::string MakeIcon() {
    const uint32_t sizes[] = {16, 32};
    std::string images[2];
    for (int n = 0; n < 2; ++n) {
        uint32_t w = sizes[n];
        std::string& img = images[n];
        Put32(img, 40);
        Put32(img, w);
        // The height in an icon's image header counts the colour rows and the mask rows together:
        // 64 for the 32 pixel image.
        Put32(img, 2 * w);
        Put16(img, 1);
        Put16(img, 32);
        Put32(img, 0);
        Put32(img, w * w * 4);
        for (int k = 0; k < 4; ++k) Put32(img, 0);
        for (uint32_t y = 0; y < w; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                // A one pixel dark border around a blue area; the bytes go in the order blue,
                // green, red, alpha, with alpha fully opaque.
                bool edge = x == 0 || y == 0 || x == w - 1 || y == w - 1;
                img += static_cast<char>(edge ? 0x20 : 0xC0);
                img += static_cast<char>(edge ? 0x20 : 0x80);
                img += static_cast<char>(edge ? 0x20 : 0x30);
                img += static_cast<char>(0xFF);
            }
        }
        // The mask has one bit a pixel, its rows padded to four bytes: 64 bytes for 16 pixels, 128
        // for 32. All zero bits mask nothing out.
        img.append(((w + 31) / 32) * 4 * w, '\0');
    }
    std::string ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, 2);
    // The images follow the 6 byte header and two 16 byte directory entries, so the first starts
    // at 38. It takes 40 + 1024 + 64 = 1128 bytes, which puts the second at 1166.
    uint32_t offset = 6 + 16 * 2;
    for (int n = 0; n < 2; ++n) {
        ico += static_cast<char>(sizes[n]);
        ico += static_cast<char>(sizes[n]);
        ico += '\0';
        ico += '\0';
        Put16(ico, 1);
        Put16(ico, 32);
        Put32(ico, static_cast<uint32_t>(images[n].size()));
        Put32(ico, offset);
        offset += static_cast<uint32_t>(images[n].size());
    }
    ico += images[0];
    ico += images[1];
    return ico;
}

// A horizontal blue gradient with a lighter band, bottom-up rows.
std::string MakeBanner(uint32_t w, uint32_t h) {
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16.
    const uint32_t stride = (w * 3 + 3) & ~3u;
    std::string bmp = "BM";
    // 54 is the 14 byte file header plus the 40 byte image header; the pixels start right behind
    // them.
    Put32(bmp, 54 + stride * h);
    Put32(bmp, 0);
    Put32(bmp, 54);
    Put32(bmp, 40);
    Put32(bmp, w);
    Put32(bmp, h);
    Put16(bmp, 1);
    Put16(bmp, 24);
    Put32(bmp, 0);
    Put32(bmp, stride * h);
    for (int k = 0; k < 4; ++k) Put32(bmp, 0);
    for (uint32_t y = 0; y < h; ++y) {
        std::string row;
        // Both bounds are exclusive and count from the bottom: with h = 60 the band covers rows 21
        // to 29.
        const bool band = y > h / 3 && y < h / 2;
        for (uint32_t x = 0; x < w; ++x) {
            // As x stays below w, blue runs from 128 to at most 254 and fits its byte.
            row += static_cast<char>(band ? 0xF0 : 0x80 + 0x7F * x / w);
            row += static_cast<char>(band ? 0xE0 : 0x40 + 0x40 * x / w);
            row += static_cast<char>(band ? 0xD0 : 0x20);
        }
        row.resize(stride, '\0');
        bmp += row;
    }
    return bmp;
}

bool WriteFile(const char* path, const std::string& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write. A failing close counts as failure too, because
    // buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

std::string WinForm(const char* hostPath) {
    return qv::platform::HostToWinPath(std::filesystem::absolute(hostPath).lexically_normal().string());
}

} // namespace

// Exit codes: 0 for success, 1 when the chosen job fails, 2 with the usage text for an unknown
// mode or a wrong number of arguments.
int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "ico" && argc == 3) {
        if (WriteFile(argv[2], MakeIcon())) return 0;
        std::fprintf(stderr, "qv_standin: cannot write %s\n", argv[2]);
        return 1;
    }
    if (mode == "bmp" && argc == 5) {
        const uint32_t w = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
        const uint32_t h = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
        // Text that is no number parses as 0 and is refused here. The upper limit keeps the size
        // fields within 32 bits: 4096 by 4096 pixels take about 50 million bytes.
        if (w > 0 && h > 0 && w <= 4096 && h <= 4096 && WriteFile(argv[2], MakeBanner(w, h))) return 0;
        std::fprintf(stderr, "qv_standin: cannot write %s\n", argv[2]);
        return 1;
    }
    if (mode == "encipher" && argc == 4) {
        CBlowfishCipher cipher;
        int rc = cipher.EncryptFile(WinForm(argv[2]), WinForm(argv[3]), GetRuntimeDataKey());
        if (rc == 0) return 0;
        std::fprintf(stderr, "qv_standin: enciphering %s failed with %d\n", argv[2], rc);
        return 1;
    }
    std::fprintf(stderr, "usage: qv_standin ico OUT | qv_standin encipher SOURCE TARGET | qv_standin bmp OUT WIDTH HEIGHT\n");
    return 2;
}
