/*
 * Checks the ways a build configuration is made, kept and edited: the defaults of a new one, the
 * binary archive form, the XML form, and changes to its constants and version names. The
 * round-trip tests fill a list, write it out, read it into a second list and store both in binary
 * form, so one byte comparison covers the fields that form holds. A configuration takes its
 * defaults when it is constructed, from the project context the fixture installs. Tests that need
 * preferences or a program version must therefore change the context before they construct
 * anything.
 */
#include "project/BuildConfigList.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "support/TestSupport.h"
#include "TestContext.h"

#include <gtest/gtest.h>

namespace {

std::string Store(CBuildConfigList& list) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    list.Serialize(ar);
    // Closing comes before GetData, so the bytes belong to a finished archive, and a failed write
    // shows up here rather than as a puzzling mismatch later.
    EXPECT_TRUE(ar.Close());
    return f.GetData();
}

// The result of Close is the one sign of a failed read that callers get, so dropping it would
// leave the truncation test with nothing to check.
bool Load(const std::string& bytes, CBuildConfigList& list) {
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    list.Serialize(ar);
    return ar.Close();
}

// Each line, the last one included, ends in CR LF as the XML writer ends its lines, so the result
// can be compared directly with a stretch of the document.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// A configuration with a value in every field that differs from its default.
void FillEveryField(CBuildConfig& c) {
    // The markup characters here and the quotes in the value of #B# must come back unchanged from
    // XML, so the XML round trip also tests escaping.
    c.Name = "Release & <Beta>";
    c.Filename = "update.exe";
    c.OutputFolder = "D:\\Out";
    // The default is 1, so 0 is the value that shows whether the field was really read.
    c.EncryptArchiveData = 0;
    c.VersionsInBuild = {"1.0", "1.1", "2.0"};
    c.SetConstant("#A#", "1", true);
    c.SetConstant("#B#", "two \"2\"", true);
    c.PreBuildProg = "C:\\pre.exe";
    c.PreBuildCmdLine = "/x";
    c.PreBuildWait = 1;
    c.PostBuildProg = "C:\\post.exe";
    c.PostBuildCmdLine = "/y";
    // A wait keeps a single byte, and 255 is the largest it can hold.
    c.PostBuildWait = 255;
    c.CodeSignLocation = "C:\\sign.exe";
    c.CodeSignSPCFile = "C:\\c.pfx";
    c.CodeSignPVKFile = "C:\\k.pvk";
    c.CodeSignTimeStampURL = "http://ts.example";
    c.CodeSignDescription = "desc";
    c.CodeSignDescriptionURL = "http://d.example";
    c.CodeSignSetups = 1;
    // A negative number shows whether the sign survives both forms.
    c.CodeSigningTool = -1;
    c.Arguments = "/v";
    c.UseCustomIcon = 1;
    c.CustomIconFile = "C:\\i.ico";
    c.StampResources = 1;
    c.ResourceCompanyName = "Co";
    c.ResourceCopyright = "(c)";
    c.ResourceFileDescription = "FD";
    c.ResourceFileVersion = "2.0.0.1";
    c.ResourceInternalName = "IN";
    c.ResourcePrivateBuild = "PB";
    c.ResourceProductName = "PN";
    c.ResourceProductVersion = "2.0";
    c.ResourceSpecialBuild = "SB";
    c.ResourceTrademarks = "TM";
}

class BuildConfigTest : public ::testing::Test {
protected:
    BuildConfigTest() : scoped_(&context_) {}
    TestProjectContext context_;
    // Holds the address of context_, so it must stay declared after it: members are constructed in
    // order and destroyed in reverse, which keeps the context alive for as long as it is
    // installed.
    ScopedProjectContext scoped_;
};

TEST_F(BuildConfigTest, DefaultsWithoutPreferences) {
    CBuildConfig c;
    EXPECT_EQ(c.Name, "");
    EXPECT_EQ(c.Filename, "patch.exe");
    EXPECT_EQ(c.OutputFolder, "C:\\Output");
    EXPECT_EQ(c.EncryptArchiveData, 1u);
    EXPECT_EQ(c.ResourceCompanyName, "Zendrow Corporation");
    EXPECT_EQ(c.ResourceFileDescription, "Patch Application");
    EXPECT_EQ(c.ResourceInternalName, "qv_rt");
    EXPECT_EQ(c.ResourceProductName, "Quorvane Runtime");
    EXPECT_EQ(c.ResourceFileVersion, "1.0.0.0");
    EXPECT_EQ(c.ResourceProductVersion, "1.0.0.0");
    EXPECT_TRUE(c.Vars.empty());
    EXPECT_TRUE(c.VersionsInBuild.empty());

    // Replaces the fixture's context with none at all until the test ends. Construction must cope
    // with that and still fall back to version 1.0.0.0.
    ScopedProjectContext none(nullptr);
    EXPECT_EQ(CBuildConfig().ResourceFileVersion, "1.0.0.0");
}

TEST_F(BuildConfigTest, DefaultsFromThePreferencesAndTheProgramVersion) {
    qvtest::TempDir dir;
    PreferencesData prefs;
    // A preferred output folder is used only if it exists, hence a real temporary directory
    // instead of an invented path.
    prefs.OutputFolder = dir.win();
    prefs.CodeSignLocation = "C:\\signtool.exe";
    prefs.CodeSignSPCFile = "C:\\c.pfx";
    prefs.CodeSignPVKFile = "C:\\k.pvk";
    prefs.CodeSignTimeStampURL = "http://ts";
    prefs.CodeSignSetups = 1;
    prefs.CodeSignTool = 1;
    prefs.CodeSignArguments = "/q";
    // The context holds a pointer, so the later edits of prefs.OutputFolder reach the next
    // configuration constructed without installing the preferences again.
    context_.prefs = &prefs;
    context_.version = "3.0.1.7";

    CBuildConfig c;
    EXPECT_EQ(c.OutputFolder, dir.win());
    EXPECT_EQ(c.CodeSignLocation, "C:\\signtool.exe");
    EXPECT_EQ(c.CodeSignSPCFile, "C:\\c.pfx");
    EXPECT_EQ(c.CodeSignPVKFile, "C:\\k.pvk");
    EXPECT_EQ(c.CodeSignTimeStampURL, "http://ts");
    EXPECT_EQ(c.CodeSignSetups, 1u);
    EXPECT_EQ(c.CodeSigningTool, 1);
    EXPECT_EQ(c.Arguments, "/q");
    EXPECT_EQ(c.ResourceFileVersion, "3.0.1.7");
    EXPECT_EQ(c.ResourceProductVersion, "3.0.1.7");

    // A preferred folder that does not exist, or none, gives C:\Output.
    prefs.OutputFolder = dir.winPath("missing");
    EXPECT_EQ(CBuildConfig().OutputFolder, "C:\\Output");
    prefs.OutputFolder.clear();
    EXPECT_EQ(CBuildConfig().OutputFolder, "C:\\Output");
}

// The binary form, byte for byte, as the patch's configuration file holds it.
TEST_F(BuildConfigTest, BinaryFormGoldenBytes) {
    CBuildConfigList list;
    CBuildConfig* c = list.AddConfig("Release");
    c->VersionsInBuild = {"1.0", "2.0"};
    c->SetConstant("#A#", "1", true);
    c->SetConstant("#B#", "two", true);
    c->PreBuildWait = 1;
    c->PostBuildWait = 2;
    c->CodeSigningTool = -1;
    c->StampResources = 7;
    c->ResourceCopyright = "(c)";
    c->ResourceTrademarks = "TM";

    ArchiveBytes e;
    e.D(1).W(1).NewClass("CBuildConfig");
    // Only a few fields were set above, so these lines also pin the defaults, such as patch.exe
    // and C:\Output. A changed default breaks this test even if the format stays the same.
    e.D(1).T("Release").T("").T("").B(1).T("").T("").B(2).T("patch.exe").T("C:\\Output").D(1);
    // The tool number -1 is expected as 0xFFFFFFFF. StampResources, here 7, comes before the
    // resource strings, whereas the XML form writes it after them.
    e.T("").T("").T("").T("").T("").T("").D(0).D(0xFFFFFFFF).T("").D(0).T("").D(7);
    // The resource strings follow the alphabetical order of their field names, from
    // ResourceCompanyName to ResourceTrademarks, which is not the order of the XML form.
    e.T("Zendrow Corporation").T("(c)").T("Patch Application").T("1.0.0.0").T("qv_rt").T("");
    e.T("Quorvane Runtime").T("1.0.0.0").T("").T("TM");
    e.W(2).T("1.0").T("2.0");
    // The class name is written only with the first object of a class. A later object refers to it
    // by index with the high bit set, so index 3 becomes 0x8003. Classes and objects share one
    // count: the configuration's class is 1, the configuration 2, and CBCVar 3.
    e.W(2).NewClass("CBCVar").D(1).T("#A#").T("1");
    e.W(0x8003).D(1).T("#B#").T("two");  // CBCVar took index 3 (after the class and object of the configuration)
    EXPECT_EQ(Store(list), e.str());

    // And back: the constants and versions replace what the target held.
    CBuildConfigList back;
    back.AddConfig("Old")->SetConstant("#OLD#", "x", true);
    ASSERT_TRUE(Load(e.str(), back));
    ASSERT_EQ(back.Configs.size(), 1u);
    EXPECT_EQ(back.Configs[0]->Name, "Release");
    ASSERT_EQ(back.Configs[0]->Vars.size(), 2u);
    EXPECT_EQ(back.Configs[0]->Vars[1]->Value, "two");
    EXPECT_EQ(back.Configs[0]->CodeSigningTool, -1);
    // Storing the loaded list again covers the fields that are not checked by name above.
    EXPECT_EQ(Store(back), e.str());
}

TEST_F(BuildConfigTest, BinaryFormOfEveryFieldRoundTrips) {
    CBuildConfigList list;
    FillEveryField(*list.AddConfig("x"));
    // A second configuration shows that reading the first one stops at exactly the right byte, and
    // that its class is found again by reference.
    list.AddConfig("Second");
    const std::string bytes = Store(list);
    CBuildConfigList back;
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_EQ(Store(back), bytes);
    // Equal bytes alone would not reveal a field that both writing and reading leave out, so one
    // late field is also checked by name.
    EXPECT_EQ(back.Configs[0]->ResourceSpecialBuild, "SB");
}

TEST_F(BuildConfigTest, TruncatedBinaryFormFailsCleanly) {
    CBuildConfigList list;
    FillEveryField(*list.AddConfig("x"));
    const std::string bytes = Store(list);
    // The cuts run from no data at all to a single missing byte at the end. Each uses a fresh
    // list, and each must be reported as a failure, since a list that loads short without notice
    // would lose settings.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{20}, bytes.size() / 2, bytes.size() - 1}) {
        CBuildConfigList back;
        EXPECT_FALSE(Load(bytes.substr(0, cut), back)) << cut;
    }
}

TEST_F(BuildConfigTest, XmlFormInWriterOrder) {
    CBuildConfigList list;
    CBuildConfig* c = list.AddConfig("Default");
    c->VersionsInBuild = {"1.0", "2.0"};
    c->SetConstant("#K#", "a&b", true);
    c->PostBuildWait = 3;
    c->CodeSigningTool = -2;
    c->ResourceCopyright = "(c)";
    c->ResourceTrademarks = "TM";
    // Clearing the trademarks makes the check for an empty element independent of what the default
    // is.
    list.AddConfig("Empty")->ResourceTrademarks.clear();

    CXmlDocument doc;
    ASSERT_TRUE(doc.AddElement("Root"));
    // The list is written below the element added last, so Root has to exist first.
    ASSERT_TRUE(list.WriteXml(doc));
    // The whole first configuration is compared as exact text, which pins element order, line ends
    // and escaping together: the constant a&b must appear as a&amp;b.
    const std::string first = Lines({
        "<BuildConfig>", "<Name>Default</Name>", "<PreBuildProg/>", "<PreBuildCmdLine/>",
        "<PreBuildWait>0</PreBuildWait>", "<PostBuildProg/>", "<PostBuildCmdLine/>",
        "<PostBuildWait>3</PostBuildWait>", "<Filename>patch.exe</Filename>", "<OutputFolder>C:\\Output</OutputFolder>",
        "<EncryptArchiveData>1</EncryptArchiveData>", "<CodeSignLocation/>", "<CodeSignSPCFile/>",
        "<CodeSignPVKFile/>", "<CodeSignTimeStampURL/>", "<CodeSignDescription/>", "<CodeSignDescriptionURL/>",
        "<CodeSignSetups>0</CodeSignSetups>", "<CodeSigningTool>-2</CodeSigningTool>", "<Arguments/>",
        "<UseCustomIcon>0</UseCustomIcon>", "<CustomIconFile/>", "<ResourceFileVersion>1.0.0.0</ResourceFileVersion>",
        "<ResourceProductVersion>1.0.0.0</ResourceProductVersion>",
        "<ResourceCompanyName>Zendrow Corporation</ResourceCompanyName>",
        "<ResourceProductName>Quorvane Runtime</ResourceProductName>", "<ResourceInternalName>qv_rt</ResourceInternalName>",
        "<ResourceFileDescription>Patch Application</ResourceFileDescription>", "<ResourceCopyright>(c)</ResourceCopyright>",
        "<ResourceTrademarks>TM</ResourceTrademarks>", "<ResourcePrivateBuild/>", "<ResourceSpecialBuild/>",
        "<StampResources>0</StampResources>",
        "<VersionsInBuild>", "<VersionName>1.0</VersionName>", "<VersionName>2.0</VersionName>", "</VersionsInBuild>",
        "<Vars>", "<BCVar>", "<Name>#K#</Name>", "<Value>a&amp;b</Value>", "</BCVar>", "</Vars>",
        "</BuildConfig>",
    });
    const std::string text = doc.GetDocument();
    // The closing bracket is part of the search text, so the enclosing <BuildConfigurations> does
    // not match and the first real configuration is found.
    const size_t at = text.find("<BuildConfig>");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(0, at), "<Root>\r\n<BuildConfigurations>\r\n");
    EXPECT_EQ(text.substr(at, first.size()), first);
    // Empty lists are written as empty elements.
    EXPECT_NE(text.find("<ResourceTrademarks/>\r\n<ResourcePrivateBuild/>"), std::string::npos);
    // Including the closing tag of BuildConfigurations ties this match to the last configuration,
    // the one with neither versions nor constants.
    EXPECT_NE(text.find("<VersionsInBuild/>\r\n<Vars/>\r\n</BuildConfig>\r\n</BuildConfigurations>"), std::string::npos);
}

TEST_F(BuildConfigTest, XmlRoundTripOfEveryField) {
    CBuildConfigList list;
    FillEveryField(*list.AddConfig("x"));
    // A constant with an empty value must still be written and read as a constant, not dropped.
    list.AddConfig("Second")->SetConstant("#C#", "", true);
    CXmlDocument doc;
    doc.AddElement("Root");
    list.WriteXml(doc);

    // A second document parses the text, so nothing but the text itself can carry values over.
    CXmlDocument reread;
    ASSERT_TRUE(reread.SetDocument(doc.GetDocument()));
    // ReadXml searches the children of the current element, so the position must be on Root before
    // the call.
    ASSERT_TRUE(reread.FindElement("Root"));
    CBuildConfigList back;
    // If reading appended instead of replacing, this entry would remain and the count below would
    // be 3.
    back.AddConfig("Stale");
    ASSERT_TRUE(back.ReadXml(reread));
    ASSERT_EQ(back.Configs.size(), 2u);
    EXPECT_EQ(back.Configs[0]->Name, "Release & <Beta>");
    EXPECT_EQ(back.Configs[0]->Vars[1]->Value, "two \"2\"");
    EXPECT_EQ(Store(back), Store(list));
}

// Children in any order read the same; Vars before VersionsInBuild keeps
// its constants.
TEST_F(BuildConfigTest, ReorderedChildrenLoseNothing) {
    CXmlDocument doc;
    // Unknown elements are mixed in, Other among the constants and Junk among the versions, and
    // both must be skipped without ending the loop over their neighbours. The second constant has
    // no Value and must read as an empty one.
    ASSERT_TRUE(doc.SetDocument(
        "<Root><BuildConfigurations><BuildConfig>"
        "<Vars><BCVar><Value>v</Value><Name>#N#</Name></BCVar><Other/><BCVar><Name>#M#</Name></BCVar></Vars>"
        "<StampResources>1</StampResources>"
        "<VersionsInBuild><VersionName>a</VersionName><Junk>j</Junk><VersionName>b</VersionName></VersionsInBuild>"
        "<Name>R</Name><Filename>f.exe</Filename>"
        "</BuildConfig></BuildConfigurations></Root>"));
    ASSERT_TRUE(doc.FindElement("Root"));
    CBuildConfigList list;
    ASSERT_TRUE(list.ReadXml(doc));
    ASSERT_EQ(list.Configs.size(), 1u);
    const CBuildConfig& c = *list.Configs[0];
    EXPECT_EQ(c.Name, "R");
    EXPECT_EQ(c.Filename, "f.exe");
    EXPECT_EQ(c.StampResources, 1u);
    EXPECT_EQ(c.VersionsInBuild, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(c.Vars.size(), 2u);
    EXPECT_EQ(c.Vars[0]->Name, "#N#");
    EXPECT_EQ(c.Vars[0]->Value, "v");
    EXPECT_EQ(c.Vars[1]->Name, "#M#");
    EXPECT_EQ(c.Vars[1]->Value, "");
}

TEST_F(BuildConfigTest, HostileXmlReadsWithDefaults) {
    PreferencesData prefs;
    prefs.CodeSignArguments = "/pref";
    context_.prefs = &prefs;
    CXmlDocument doc;
    // The configuration inside Unknown lies one level too deep and must not be picked up, so two
    // are expected, not three.
    ASSERT_TRUE(doc.SetDocument(
        "<Root><BuildConfigurations>"
        "<Unknown><BuildConfig><Name>hidden</Name></BuildConfig></Unknown>"
        "<BuildConfig><Name>A</Name><PreBuildWait>300</PreBuildWait><PostBuildWait>abc</PostBuildWait>"
        "<EncryptArchiveData>-1</EncryptArchiveData><CodeSigningTool>7x</CodeSigningTool>"
        "<Filename><b>bold</b></Filename><UseCustomIcon></UseCustomIcon></BuildConfig>"
        "<BuildConfig/>"
        "</BuildConfigurations></Root>"));
    ASSERT_TRUE(doc.FindElement("Root"));
    CBuildConfigList list;
    ASSERT_TRUE(list.ReadXml(doc));
    ASSERT_EQ(list.Configs.size(), 2u);
    const CBuildConfig& a = *list.Configs[0];
    EXPECT_EQ(a.Name, "A");
    EXPECT_EQ(a.PreBuildWait, 44);  // the low byte of 300
    // Text without a leading number reads as 0, not as the default.
    EXPECT_EQ(a.PostBuildWait, 0);
    // The field is unsigned, so -1 wraps round to the largest 32-bit value instead of being
    // refused.
    EXPECT_EQ(a.EncryptArchiveData, 0xFFFFFFFFu);
    // Reading a number stops at the first character that is not a digit, so 7x gives 7.
    EXPECT_EQ(a.CodeSigningTool, 7);
    // The element is present but has no text of its own, only a child. That gives an empty name,
    // while the element missing altogether would give patch.exe, as in the second configuration.
    EXPECT_EQ(a.Filename, "");
    EXPECT_EQ(a.UseCustomIcon, 0u);
    // Missing fields: the defaults of the moment of loading.
    EXPECT_EQ(a.ResourceCompanyName, "Zendrow Corporation");
    // The preference was set before ReadXml constructed the configuration, so it is the value that
    // fills the gap.
    EXPECT_EQ(a.Arguments, "/pref");
    // An empty BuildConfig element still counts as a configuration, made up of defaults alone.
    EXPECT_EQ(list.Configs[1]->Filename, "patch.exe");
    EXPECT_TRUE(list.Configs[1]->Vars.empty());
}

TEST_F(BuildConfigTest, ListWithoutElementIsUnchanged) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<Root><BuildConfig><Name>stray</Name></BuildConfig></Root>"));
    ASSERT_TRUE(doc.FindElement("Root"));
    CBuildConfigList list;
    list.AddConfig("Keep");
    // A BuildConfig directly under Root does not stand in for the missing BuildConfigurations
    // element. The list reports failure and keeps what it had.
    EXPECT_FALSE(list.ReadXml(doc));
    ASSERT_EQ(list.Configs.size(), 1u);
    EXPECT_EQ(list.Configs[0]->Name, "Keep");

    CBuildConfig c;
    // The failed search above leaves the position on Root, so a single configuration can still be
    // read from the same place.
    EXPECT_TRUE(c.ReadXml(doc));
    EXPECT_EQ(c.Name, "stray");
    CBCVar v;
    EXPECT_FALSE(v.ReadXml(doc));
}

TEST_F(BuildConfigTest, AddConfigCopiesIndependently) {
    CBuildConfigList list;
    CBuildConfig* src = list.AddConfig("Default");
    FillEveryField(*src);
    // FillEveryField also overwrote the name, so it is set back here.
    src->Name = "Default";
    // The pointer src stays usable after the list grows, because Configs holds pointers to the
    // configurations and not the objects themselves.
    CBuildConfig* copy = list.AddConfig("Copy", src);
    ASSERT_EQ(list.Configs.size(), 2u);
    EXPECT_EQ(copy->Name, "Copy");
    EXPECT_EQ(copy->VersionsInBuild, src->VersionsInBuild);
    ASSERT_EQ(copy->Vars.size(), 2u);
    // The constants are held by pointer, so they must be cloned one by one. If they were shared,
    // the change to #A# below would reach the source too.
    EXPECT_NE(copy->Vars[0].get(), src->Vars[0].get());
    EXPECT_EQ(copy->ResourceTrademarks, "TM");
    EXPECT_EQ(copy->CodeSigningTool, -1);

    copy->VersionsInBuild.push_back("3.0");
    copy->SetConstant("#A#", "changed", false);
    EXPECT_EQ(src->VersionsInBuild.size(), 3u);
    EXPECT_EQ(src->FindConstant("#A#")->Value, "1");
    EXPECT_EQ(list.FindByName("Copy"), copy);
    EXPECT_EQ(list.FindByName("copy"), nullptr);
}

// A renamed version keeps its place, so the oldest stays oldest.
TEST_F(BuildConfigTest, VersionNamesInConfigurations) {
    CBuildConfigList list;
    CBuildConfig* a = list.AddConfig("A");
    CBuildConfig* b = list.AddConfig("B");
    a->VersionsInBuild = {"1.0", "1.1", "2.0"};
    b->VersionsInBuild = {"2.0"};
    list.RenameVersionInConfigs("1.0", "0.9");
    EXPECT_EQ(a->VersionsInBuild, (std::vector<std::string>{"0.9", "1.1", "2.0"}));
    EXPECT_EQ(b->VersionsInBuild, std::vector<std::string>{"2.0"});
    // Both configurations already contain 2.0, so this adds nothing. 3.0 is new to both and goes
    // to the end, the place of the newest version.
    list.AddVersionToConfigs("2.0");
    list.AddVersionToConfigs("3.0");
    EXPECT_EQ(a->VersionsInBuild, (std::vector<std::string>{"0.9", "1.1", "2.0", "3.0"}));
    EXPECT_EQ(b->VersionsInBuild, (std::vector<std::string>{"2.0", "3.0"}));
}

TEST_F(BuildConfigTest, Constants) {
    CBuildConfig c;
    // The last argument says whether a missing constant may be added. With false, an unknown name
    // is ignored.
    c.SetConstant("#A#", "1", false);
    EXPECT_TRUE(c.Vars.empty());
    c.SetConstant("#A#", "1", true);
    c.SetConstant("#B#", "2", true);
    c.SetConstant("#a#", "3", true);  // names are case-sensitive
    ASSERT_EQ(c.Vars.size(), 3u);
    // Setting an existing name changes its value where it stands, so the count stays at 3.
    c.SetConstant("#A#", "9", true);
    EXPECT_EQ(c.Vars[0]->Value, "9");
    EXPECT_EQ(c.Vars.size(), 3u);

    EXPECT_FALSE(c.RenameConstant("#X#", "#Y#"));
    EXPECT_EQ(c.Vars.size(), 3u);
    EXPECT_TRUE(c.RenameConstant("#B#", "#BB#"));
    EXPECT_EQ(c.Vars[1]->Name, "#BB#");
    EXPECT_EQ(c.Vars[1]->Value, "2");
    // The optional third argument of RenameConstant points to a new value; without it the old
    // value is kept, as the rename above shows.
    const std::string v = "new";
    EXPECT_TRUE(c.RenameConstant("#BB#", "#C#", &v));
    EXPECT_EQ(c.Vars[1]->Value, "new");

    c.RemoveConstant("#A#");
    // Removing an unknown name does nothing, and the remaining constants close up in their old
    // order.
    c.RemoveConstant("#missing#");
    ASSERT_EQ(c.Vars.size(), 2u);
    EXPECT_EQ(c.Vars[0]->Name, "#C#");
    EXPECT_EQ(c.Vars[1]->Name, "#a#");
}

} // namespace
