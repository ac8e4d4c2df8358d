#include "core/SpooledText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Pieces of every length around the part's, so that parts end inside a
// piece, at its end and across several pieces.
std::vector<std::string> Pieces(size_t count) {
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i) out.push_back(std::string(i % 37, static_cast<char>('a' + i % 26)) + "\r\n");
    return out;
}

std::string Joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const auto& p : pieces) all += p;
    return all;
}

std::string ReadBack(const CSpooledText& text) {
    std::string out;
    EXPECT_TRUE(text.ForEachPiece([&out](std::string_view piece) {
        out += piece;
        return true;
    }));
    return out;
}

} // namespace

TEST(SpooledText, TheWholeTextComesBackInOrderWhateverThePart) {
    qvtest::TempDir tmp;
    qvtest::ScopedEnv env{"TMPDIR", tmp.host().c_str()};
    const auto pieces = Pieces(500);
    for (size_t part : {size_t(1), size_t(16), size_t(100), size_t(4096), CSpooledText::kDefaultPart}) {
        SCOPED_TRACE(part);
        CSpooledText text(part);
        for (const auto& p : pieces) text += p;
        EXPECT_EQ(text.size(), Joined(pieces).size());
        EXPECT_EQ(text.str(), Joined(pieces));
        EXPECT_EQ(ReadBack(text), Joined(pieces));
        // Only a part that the text outgrew went to the file.
        EXPECT_EQ(text.Spooled() > 0, part <= Joined(pieces).size());
    }
}

TEST(SpooledText, TheScratchFileHasNoNameAndClearStartsAfresh) {
    qvtest::TempDir tmp;
    qvtest::ScopedEnv env{"TMPDIR", tmp.host().c_str()};
    CSpooledText text(8);
    text += "first part, spooled\r\n";
    ASSERT_GT(text.Spooled(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.host())) << "the scratch file has a name in the folder";
    text.clear();
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.str(), "");
    text += "again";
    EXPECT_EQ(text.str(), "again");
}

TEST(SpooledText, ASinkThatRefusesStopsTheReading) {
    qvtest::TempDir tmp;
    qvtest::ScopedEnv env{"TMPDIR", tmp.host().c_str()};
    CSpooledText text(4);
    for (const auto& p : Pieces(20)) text += p;
    ASSERT_GT(text.Spooled(), 0u);
    int calls = 0;
    EXPECT_FALSE(text.ForEachPiece([&calls](std::string_view) { return ++calls < 1; }));
    EXPECT_EQ(calls, 1);
}

// Nothing is lost where the file cannot be made, or stops taking bytes
// part of the way through a part.
TEST(SpooledText, WhatCannotBeSpooledStaysInMemory) {
    const auto pieces = Pieces(200);
    {
        qvtest::TempDir tmp;
        const std::string missing = tmp.hostPath("missing");
        qvtest::ScopedEnv env{"TMPDIR", missing.c_str()};
        CSpooledText text(16);
        for (const auto& p : pieces) text += p;
        EXPECT_EQ(text.Spooled(), 0u);
        EXPECT_EQ(text.str(), Joined(pieces));
    }
    {
        qvtest::TempDir tmp;
        qvtest::ScopedEnv env{"TMPDIR", tmp.host().c_str()};
        struct rlimit before {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        small.rlim_cur = 100;  // a write past 100 bytes fails with EFBIG
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        CSpooledText text(64);
        for (const auto& p : pieces) text += p;
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        // The first part went whole; the second did not fit.
        EXPECT_GE(text.Spooled(), 64u);
        EXPECT_LE(text.Spooled(), 100u);
        EXPECT_EQ(text.str(), Joined(pieces));
    }
}
