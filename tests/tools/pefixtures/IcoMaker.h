/*
 * Assembles an icon file in memory as a byte string. MakeIco first builds each image in full,
 * because the directory at the front needs their sizes and offsets, then writes header, directory
 * and images through the little-endian Put helpers.
 */
#pragma once
// Builds small .ico files (32-bit images) for the resource tests.

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

inline void IcoPut16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 0x01020304 is stored as the bytes 04 03 02 01.
inline void IcoPut32(std::string& s, uint32_t v) {
    IcoPut16(s, v & 0xFFFF);
    IcoPut16(s, v >> 16);
}

// One image per size, pixels drawn from the seed; images follow the
// directory in order, as icon editors write them.
inline std::string MakeIco(const std::vector<int>& sizes, uint8_t seed) {
    std::vector<std::string> images;
    for (int size : sizes) {
        auto w = static_cast<uint32_t>(size);
        std::string img;
        IcoPut32(img, 40);
        IcoPut32(img, w);
        // An icon's bitmap header counts the colour rows and the mask rows together, hence twice
        // the height.
        IcoPut32(img, 2 * w);
        IcoPut16(img, 1);
        IcoPut16(img, 32);
        IcoPut32(img, 0);
        IcoPut32(img, w * w * 4);
        for (int k = 0; k < 4; ++k) IcoPut32(img, 0);
        for (uint32_t i = 0; i < w * w; ++i) {
            img += static_cast<char>(seed + i);
            img += static_cast<char>(seed * 3 + i / w);
            img += static_cast<char>(0x40 + seed);
            img += static_cast<char>(0xFF);
        }
        // The mask has one bit per pixel, with rows padded to 32 bits: size 16 gives 4 * 16 = 64
        // zero bytes.
        img.append(((w + 31) / 32) * 4 * w, '\0');
        images.push_back(img);
    }
    std::string ico;
    IcoPut16(ico, 0);
    IcoPut16(ico, 1);
    IcoPut16(ico, static_cast<uint32_t>(images.size()));
    // Image data starts after the 6-byte header and 16 bytes per directory entry: with two images
    // the first lies at 38.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // Width and height have one byte each, and 0 stands for 256.
        ico += static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);
        ico += static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);
        ico += '\0';
        ico += '\0';
        IcoPut16(ico, 1);
        IcoPut16(ico, 32);
        IcoPut32(ico, static_cast<uint32_t>(images[i].size()));
        IcoPut32(ico, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& img : images) ico += img;
    return ico;
}

} // namespace qvtest
