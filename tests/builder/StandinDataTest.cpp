// The stand-in launcher, runtimes and manifests the build puts in bin/Data.
#include "core/BlowfishCipher.h"
#include "core/ManifestEmbedder.h"
#include "core/RuntimeDataKey.h"
#include "core/XmlDocument.h"
#include "platform/PeImage.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv::platform;
using qvtest::ReadHostFile;
using qvtest::TempDir;

namespace {

// Gives a host path, which ReadHostFile takes as it is; the manifest embedder needs it put through
// HostToWinPath first.
std::string DataFile(const std::string& name) {
    return std::string(QV_BIN_DIR) + "/Data/" + name;
}

// Uses EXPECT, not ASSERT, because a gtest ASSERT cannot stand in a function that returns a value.
// After a failed parse the test is marked failed but goes on with whatever the list holds, perhaps
// nothing.
std::vector<PeResourceEntry> ResourcesOf(const std::string& bytes) {
    PeImage pe;
    std::vector<PeResourceEntry> out;
    EXPECT_TRUE(pe.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << pe.Error();
    EXPECT_TRUE(pe.ReadResources(out));
    return out;
}

// Type and name must match in the same entry; the entry's language is not looked at.
bool HasResource(const std::vector<PeResourceEntry>& list, uint16_t type, uint16_t name) {
    for (const auto& e : list) {
        if (e.type.Matches(type) && e.name.Matches(name)) return true;
    }
    return false;
}

bool HasType(const std::vector<PeResourceEntry>& list, uint16_t type) {
    for (const auto& e : list) {
        if (e.type.Matches(type)) return true;
    }
    return false;
}

// Ties one execution level to its two data files. The level text is checked in both: behind the
// marker in the deciphered runtime and as an attribute in the manifest.
struct Level {
    const char* runtime;
    const char* manifest;
    const char* level;
};

const Level kLevels[] = {
    {"w32wiz.da3", "invokermanifest.bin", "asInvoker"},
    {"w32wiz.da4", "highestavailablemanifest.bin", "highestAvailable"},
    {"w32wiz.da2", "requireadminmanifest.bin", "requireAdministrator"},
};

} // namespace

TEST(StandinData, LauncherIsPeWithVersionAndIconGroupAndNoManifest) {
    const std::string bytes = ReadHostFile(DataFile("w32wiz.da1"));
    ASSERT_FALSE(bytes.empty());
    const auto res = ResourcesOf(bytes);
    EXPECT_TRUE(HasResource(res, kRtVersion, 1));
    EXPECT_TRUE(HasResource(res, kRtGroupIcon, 101));
    EXPECT_TRUE(HasType(res, kRtIcon));
    // The embedding test starts from this file, so a manifest found there afterwards can only have
    // come from the embedder.
    EXPECT_FALSE(HasType(res, kRtManifest));
}

TEST(StandinData, RuntimesDecipherToPeFilesNamingTheirLevel) {
    for (const auto& l : kLevels) {
        SCOPED_TRACE(l.runtime);
        std::string bytes = ReadHostFile(DataFile(l.runtime));
        ASSERT_FALSE(bytes.empty());
        // Enciphered: the plain file does not show through.
        EXPECT_NE(bytes.substr(0, 2), "MZ");
        EXPECT_EQ(bytes.find(std::string("level=") + l.level), std::string::npos);

        CBlowfishCipher cipher;
        // Deciphers in place: from here on bytes holds the plain file with its padding still at
        // the end, and the unpadded length has to be read from that.
        ASSERT_TRUE(cipher.DecryptBuffer(bytes, GetRuntimeDataKey()));
        const size_t plain = CBlowfishCipher::GetUnpaddedLength(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_GT(plain, 0u);
        // Strictly less, so at least one byte of padding must be there to cut off.
        ASSERT_LT(plain, bytes.size());
        bytes.resize(plain);

        PeImage pe;
        ASSERT_TRUE(pe.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << pe.Error();
        const std::string marker = std::string("QV-STANDIN-RUNTIME level=") + l.level;
        const size_t at = bytes.find(marker);
        ASSERT_NE(at, std::string::npos);
        // The whole level name, not a prefix of another one.
        ASSERT_LT(at + marker.size(), bytes.size());
        // Indexing a std::string at its size also yields a zero, so without the bound check before
        // this a marker at the very end of the file would pass as terminated.
        EXPECT_EQ(bytes[at + marker.size()], '\0');
    }
}

TEST(StandinData, ManifestsParseAndEmbedIntoTheLauncher) {
    for (const auto& l : kLevels) {
        SCOPED_TRACE(l.manifest);
        const std::string text = ReadHostFile(DataFile(l.manifest));
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetDocument(text)) << doc.GetParseError();
        // The order matters: this finds the parent, the next call looks for the child below it,
        // and the attributes are then read from that child.
        ASSERT_TRUE(doc.FindElement("/assembly/trustInfo/security/requestedPrivileges"));
        ASSERT_TRUE(doc.FindChildElement("requestedExecutionLevel"));
        EXPECT_EQ(doc.GetChildAttribute("level"), l.level);
        EXPECT_EQ(doc.GetChildAttribute("uiAccess"), "false");

        // A new folder for each level, so that each manifest goes into a fresh copy of the
        // launcher and the one in bin/Data stays unchanged.
        TempDir t;
        ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("patch.exe"), ReadHostFile(DataFile("w32wiz.da1"))));
        CManifestEmbedder embedder;
        ASSERT_TRUE(embedder.Embed(t.winPath("patch.exe"), HostToWinPath(DataFile(l.manifest))));
        PeResourceEntry entry;
        // Read back from disk, since the embedder worked on the file and not on a buffer held
        // here.
        const std::string patched = ReadHostFile(t.hostPath("patch.exe"));
        PeImage pe;
        ASSERT_TRUE(pe.Parse(reinterpret_cast<const uint8_t*>(patched.data()), patched.size()));
        ASSERT_TRUE(pe.FindResource(kRtManifest, 1, 1033, entry));
        // The entry's offset counts from the start of the file, so it indexes the bytes directly.
        // The manifest must be stored byte for byte, with a size that counts no padding.
        EXPECT_EQ(patched.substr(entry.fileOffset, entry.size), text);
    }
}
