#pragma once
// Helpers of the screen-model tests: archive bytes of a record and back,
// byte literals, and a check that damaged archives of a record load cleanly.

#include "core/Archive.h"
#include "core/MemFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace screentest {

// The bytes a record's Serialize stores.
inline std::string Store(CArchivable& obj) {
    CMemFile f;
    {
        CArchive ar(f, CArchive::store);
        obj.Serialize(ar);
        EXPECT_TRUE(ar.Close());
    }
    return f.GetData();
}

// Loads bytes into a record; true when the archive had no error and every
// byte was used.
inline bool Load(CArchivable& obj, const std::string& bytes) {
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    if (!ar.SerializeObject(obj)) return false;
    bool all = ar.GetBytesLeft() == 0;
    return ar.Close() && all;
}

// Little-endian pieces for golden byte strings.
inline std::string D(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
inline std::string W(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string B(uint8_t v) { return std::string(1, static_cast<char>(v)); }
// A short archive text: one length byte and the bytes.
inline std::string T(const std::string& s) { return B(static_cast<uint8_t>(s.size())) + s; }
// A new-class tag with schema 1.
inline std::string NewClass(const std::string& name) {
    return W(0xFFFF) + W(1) + W(static_cast<uint16_t>(name.size())) + name;
}

// Every cut of good bytes, and every single-byte change of them, loads into
// a fresh record without a crash; the cuts fail.
inline void CheckDamagedArchives(const std::function<std::unique_ptr<CArchivable>()>& make,
                                 const std::string& good) {
    for (size_t n = 0; n < good.size(); ++n) {
        auto obj = make();
        EXPECT_FALSE(Load(*obj, good.substr(0, n))) << "cut at " << n;
    }
    for (size_t i = 0; i < good.size(); ++i) {
        for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x7F), uint8_t(0x80)}) {
            std::string bad = good;
            bad[i] = static_cast<char>(v);
            auto obj = make();
            Load(*obj, bad);
        }
    }
}

} // namespace screentest
