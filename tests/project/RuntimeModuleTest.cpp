/*
 * Loads module descriptions from XML files, singly and by folder, and checks which files are
 * accepted and what each field ends up holding. Each test gets its own temporary folder tree from
 * the fixture, along with a recording service that collects prompts, so a test can assert both on
 * the loaded list and on what the user would have been told.
 */
#include "project/RuntimeModuleData.h"

#include "platform/Services.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using qvtest::WriteHostFile;

class RuntimeModuleTest : public ::testing::Test {
protected:
    RuntimeModuleTest() : scoped_(&prompt_) {
        WriteHostFile(dir_.hostPath("mods/a.xml"),
                      "<KLN70RTMODULE>\r\n<Name>Registry</Name>\r\n<Description>Registry &amp; INI</Description>\r\n"
                      "<Size>12345</Size>\r\n<Filename>reg.dll</Filename>\r\n<InfoFile>reg.txt</InfoFile>\r\n"
                      "</KLN70RTMODULE>\r\n");
        // Reordered, with an unknown child and no Size.
        WriteHostFile(dir_.hostPath("mods/B.XML"),
                      "<?xml version=\"1.0\"?><KLN70RTMODULE><InfoFile>i</InfoFile><Extra><Name>no</Name></Extra>"
                      "<Filename>f.dll</Filename><Name>Fonts</Name></KLN70RTMODULE>");
        // Each of these must be left out for a different reason: c.xml has another root, d.xml
        // never closes its root, e.txt has the wrong extension, and f.xml lies in a subfolder.
        WriteHostFile(dir_.hostPath("mods/c.xml"), "<OtherRoot><Name>Wrong</Name></OtherRoot>");
        WriteHostFile(dir_.hostPath("mods/d.xml"), "<KLN70RTMODULE><Name>Broken</Name>");
        WriteHostFile(dir_.hostPath("mods/e.txt"), "<KLN70RTMODULE><Name>Text</Name></KLN70RTMODULE>");
        WriteHostFile(dir_.hostPath("mods/sub/f.xml"), "<KLN70RTMODULE><Name>Deep</Name></KLN70RTMODULE>");
    }

    qvtest::TempDir dir_;
    // Must stay declared before scoped_, which receives its address: members are built in this
    // order and destroyed in reverse, so the recorder outlives its registration.
    qv::platform::RecordingServices prompt_;
    qv::platform::ScopedServices scoped_;
};

TEST_F(RuntimeModuleTest, FolderLoadsItsDescriptionsOnly) {
    // The second spelling ends in three backslashes; FilePath must still come out with a single
    // separator.
    for (const std::string& folder : {dir_.winPath("mods"), dir_.winPath("mods") + "\\\\\\"}) {
        CRuntimeModuleList list;
        ASSERT_TRUE(list.LoadFolder(folder)) << folder;
        // Only a.xml and B.XML qualify, so the extension is matched without regard to case.
        ASSERT_EQ(list.Modules.size(), 2u) << folder;
        const CKLN7RTMData& a = *list.Modules[0];
        EXPECT_EQ(a.Name, "Registry");
        EXPECT_EQ(a.Description, "Registry & INI");
        EXPECT_EQ(a.Size, "12345");
        EXPECT_EQ(a.Filename, "reg.dll");
        EXPECT_EQ(a.InfoFile, "reg.txt");
        EXPECT_EQ(a.FilePath, dir_.winPath("mods\\a.xml"));
        const CKLN7RTMData& b = *list.Modules[1];
        // The Name inside Extra is a grandchild and must not replace the module's own.
        EXPECT_EQ(b.Name, "Fonts");
        EXPECT_EQ(b.Size, "");
        EXPECT_EQ(b.Filename, "f.dll");
    }
    EXPECT_TRUE(prompt_.prompts.empty());
}

TEST_F(RuntimeModuleTest, MissingFolderIsReportedAndEmptiesTheList) {
    CRuntimeModuleList list;
    ASSERT_TRUE(list.LoadFolder(dir_.winPath("mods")));
    // The list holds two modules at this point, so the empty result shows that a failed load
    // discards them. The message quotes the folder without its trailing backslash.
    EXPECT_FALSE(list.LoadFolder(dir_.winPath("none") + "\\"));
    EXPECT_TRUE(list.Modules.empty());
    ASSERT_EQ(prompt_.prompts.size(), 1u);
    EXPECT_EQ(prompt_.prompts[0].text, "Invalid Runtime Modules folder: " + dir_.winPath("none"));
    EXPECT_EQ(prompt_.prompts[0].caption, "Error");
    EXPECT_EQ(prompt_.prompts[0].icon, qv::platform::PromptIcon::Error);
}

TEST_F(RuntimeModuleTest, FindByNameIgnoresCase) {
    CRuntimeModuleList list;
    list.LoadFolder(dir_.winPath("mods"));
    ASSERT_NE(list.FindByName("REGISTRY"), nullptr);
    EXPECT_EQ(list.FindByName("registry")->Filename, "reg.dll");
    EXPECT_EQ(list.FindByName("Regist"), nullptr);
}

TEST_F(RuntimeModuleTest, SingleFile) {
    CKLN7RTMData d;
    d.Size = "kept";
    EXPECT_FALSE(d.LoadFromFile(dir_.winPath("mods\\missing.xml")));
    EXPECT_FALSE(d.LoadFromFile(dir_.winPath("mods\\c.xml")));
    // Neither failure may leave a path behind; only a successful load sets FilePath.
    EXPECT_EQ(d.FilePath, "");
    ASSERT_TRUE(d.LoadFromFile(dir_.winPath("mods\\B.XML")));
    EXPECT_EQ(d.Size, "kept");  // a missing child leaves the field

    CKLN7RTMData copy;
    copy = d;
    EXPECT_EQ(copy.FilePath, d.FilePath);
    EXPECT_EQ(copy.Name, "Fonts");
    EXPECT_EQ(copy.InfoFile, "i");
}

} // namespace
