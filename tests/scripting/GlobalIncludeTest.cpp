/*
 * Holds the list of global Lua files to its two stored forms, archive bytes and XML, and to the
 * way its file and folder paths are found. Store turns one record into bytes that are compared or
 * loaded back, while the list puts a count and a class tag before its records. AddDefaultScript
 * supplies the usual record, and its file name depends on the current folder. The tests on paths
 * swap the current folder or the project context for a limited scope.
 */
#include "scripting/GlobalIncludeLuaFile.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/ProjectContext.h"
#include "core/XmlDocument.h"
#include "project/SessionVarManager.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string Store(CGlobalIncludeLuaFile& f) {
    CMemFile m;
    CArchive ar(m, CArchive::store);
    f.Serialize(ar);
    // Closed before the bytes are taken, so that nothing is still waiting in the archive.
    EXPECT_TRUE(ar.Close());
    return m.GetData();
}

TEST(GlobalIncludeTest, RecordArchiveBytes) {
    CGlobalIncludeLuaFile f;
    f.Filename = "a.lua";
    f.QXReq = 1;
    // After two 32-bit numbers come the file name with its length, a zero length for the empty
    // script text, a 16-bit count and the one configuration. The literal is split because "a" and
    // "A" are hex digits and would extend the escape before them; the length 21 is given because
    // of the zero bytes.
    EXPECT_EQ(Store(f), std::string("\x01\x00\x00\x00\x01\x00\x00\x00\x05"
                                    "a.lua\x00\x01\x00\x03"
                                    "All",
                                    21));
    f.Filename = std::string(300, 'x');
    f.ScriptText = "print(1)";
    f.BuildConfigs = {"Debug", "Release"};
    std::string bytes = Store(f);
    // 300 is 0x012C: too long for a one-byte length, so FF comes first and then the 16-bit length,
    // low byte first.
    EXPECT_EQ(bytes.substr(8, 3), "\xFF\x2C\x01");
    CMemFile in(bytes);
    CArchive ar(in, CArchive::load);
    CGlobalIncludeLuaFile back;
    back.Serialize(ar);
    ASSERT_TRUE(ar.Close());
    EXPECT_EQ(back.Filename, f.Filename);
    EXPECT_EQ(back.ScriptText, "print(1)");
    EXPECT_EQ(back.QXReq, 1);
    EXPECT_EQ(back.BuildConfigs, (ConfigNameSet{"Debug", "Release"}));  // "All" replaced
}

TEST(GlobalIncludeTest, ListArchiveReplacesTheRecordsAndFailsCleanlyWhenCut) {
    CGlobalIncludeScriptList list;
    list.AddDefaultScript();
    list.Files.push_back(std::make_unique<CGlobalIncludeLuaFile>());
    list.Files.back()->Filename = "b.lua";
    CMemFile m;
    {
        CArchive ar(m, CArchive::store);
        ASSERT_TRUE(list.Serialize(ar));
        ASSERT_TRUE(ar.Close());
    }
    const std::string bytes = m.GetData();
    // Count, then a new class tag for the first record.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\x02\x00", 2));
    // 0x0015 is 21, the length of the class name, so 6 bytes of tag and 21 of name make 27.
    EXPECT_EQ(bytes.substr(2, 27), std::string("\xFF\xFF\x01\x00\x15\x00", 6) + "CGlobalIncludeLuaFile");

    CGlobalIncludeScriptList other;
    // Three records that loading must discard: the result is 2, not 5.
    for (int i = 0; i < 3; ++i) other.AddDefaultScript();
    CMemFile in(bytes);
    CArchive ar(in, CArchive::load);
    ASSERT_TRUE(other.Serialize(ar));
    ASSERT_EQ(other.Files.size(), 2u);
    EXPECT_EQ(other.Files[1]->Filename, "b.lua");

    // Tries every shorter length, down to nothing. The failure may show in Serialize or only in
    // Close, so either one is enough.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CMemFile part(bytes.substr(0, cut));
        CArchive a(part, CArchive::load);
        CGlobalIncludeScriptList l;
        EXPECT_FALSE(l.Serialize(a) && a.Close()) << cut;
    }
}

TEST(GlobalIncludeTest, XmlFormAndReading) {
    CGlobalIncludeScriptList list;
    list.AddDefaultScript();
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<GlobalScriptIncludes/>"));
    ASSERT_TRUE(doc.FindElement(nullptr));
    EXPECT_EQ(list.Files[0]->WriteXml(doc), 1);
    EXPECT_EQ(doc.GetDocument(),
              "<GlobalScriptIncludes>\r\n<GlobalIncludeScriptFile>\r\n"
              "<Filename>#QVDIR#\\Includes\\Scripts\\_Global_Functions.lua</Filename>\r\n<QXReq>1</QXReq>\r\n"
              "<BuildConfigs>\r\n<Cfg>All</Cfg>\r\n</BuildConfigs>\r\n</GlobalIncludeScriptFile>\r\n"
              "</GlobalScriptIncludes>");

    // Element order is free and unknown elements are passed over. Without BuildConfigs the set
    // ends up empty, although a new record starts with "All".
    struct Case {
        const char* xml;
        const char* filename;
        int32_t qxreq;
        ConfigNameSet configs;
    } cases[] = {
        {"<G><GlobalIncludeScriptFile><QXReq>1</QXReq><Filename>a&amp;b.lua</Filename>"
         "<BuildConfigs><Cfg>Debug</Cfg><Other>x</Other><Cfg>Release</Cfg></BuildConfigs></GlobalIncludeScriptFile></G>",
         "a&b.lua", 1, {"Debug", "Release"}},
        {"<G><GlobalIncludeScriptFile><Filename>b.lua</Filename></GlobalIncludeScriptFile></G>", "b.lua", 0, {}},
        {"<G><GlobalIncludeScriptFile/></G>", "", 0, {}},
    };
    for (const auto& c : cases) {
        CXmlDocument in;
        ASSERT_TRUE(in.SetDocument(c.xml));
        ASSERT_TRUE(in.FindElement(nullptr));
        CGlobalIncludeLuaFile f;
        EXPECT_EQ(f.ReadXml(in), 1) << c.xml;
        EXPECT_EQ(f.Filename, c.filename);
        EXPECT_EQ(f.QXReq, c.qxreq);
        EXPECT_EQ(f.BuildConfigs, c.configs) << c.xml;
    }
    CXmlDocument none;
    ASSERT_TRUE(none.SetDocument("<G><Other/></G>"));
    ASSERT_TRUE(none.FindElement(nullptr));
    CGlobalIncludeLuaFile f;
    // Zero tells the caller that there is no record at this position.
    EXPECT_EQ(f.ReadXml(none), 0);
}

TEST(GlobalIncludeTest, ExpandFilename) {
    CSessionVarManager vars;
    vars.Set("#QVDIR#", "Z:\\prog", 10);
    CGlobalIncludeLuaFile f;
    f.Filename = "#QVDIR#\\Includes\\Scripts\\_Global_Functions.lua";
    f.ExpandFilename(vars);
    EXPECT_EQ(f.Filename, "Z:\\prog\\Includes\\Scripts\\_Global_Functions.lua");
}

// Runs in a folder of its own and goes back.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& host) : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(host);
    }
    // Runs on an early return from a failed assertion too, so later tests do not start in the
    // wrong folder.
    ~ScopedCurrentFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

TEST(GlobalIncludeTest, DefaultScriptLooksAtTheCurrentFolder) {
    qvtest::TempDir dir;
    // Declared after the temporary folder, so the process leaves it before that object is
    // destroyed.
    ScopedCurrentFolder here(dir.host());
    CGlobalIncludeScriptList list;
    // The folder is still empty, so this record gets the #QVDIR# path; the second call finds the
    // file and uses its bare name.
    list.AddDefaultScript();
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("_Global_Functions.lua"), "-- x"));
    list.AddDefaultScript();
    ASSERT_EQ(list.Files.size(), 2u);
    EXPECT_EQ(list.Files[0]->Filename, "#QVDIR#\\Includes\\Scripts\\_Global_Functions.lua");
    EXPECT_EQ(list.Files[1]->Filename, "_Global_Functions.lua");
    for (const auto& f : list.Files) {
        EXPECT_EQ(f->QXReq, 1);
        EXPECT_EQ(f->BuildConfigs, ConfigNameSet{"All"});
        EXPECT_EQ(f->ScriptText, "");
    }
}

class FolderContext : public IProjectContext {
public:
    std::string GetProgramFolder() const override { return folder; }
    std::string folder;
};

TEST(GlobalIncludeTest, ScriptsFolder) {
    qvtest::TempDir dir;
    ScopedProjectContext none(nullptr);
    CGlobalIncludeScriptList list;
    EXPECT_EQ(list.GetScriptsFolder(), "");
    // Trailing backslashes are removed when the folder exists.
    list.ScriptsFolder = dir.win() + "\\\\";
    EXPECT_EQ(list.GetScriptsFolder(), dir.win());
    list.ScriptsFolder = dir.win() + "\\missing\\";
    EXPECT_EQ(list.GetScriptsFolder(), dir.win() + "\\missing\\");  // no document: as stored

    FolderContext context;
    context.folder = "Z:\\prog\\";
    ScopedProjectContext scoped(&context);
    // With a project context, a stored folder that does not exist gives way to Includes\Scripts
    // under the program folder.
    EXPECT_EQ(list.GetScriptsFolder(), "Z:\\prog\\Includes\\Scripts");
    // A stored folder that exists wins over the program folder.
    list.ScriptsFolder = dir.win() + "\\";
    EXPECT_EQ(list.GetScriptsFolder(), dir.win());
}

} // namespace
