/*
 * Checks setup file filters from a single match up to a stored list. A filter joins a property
 * code, a rule code and a criteria text; the first tests build one per case and match it against a
 * hand-filled CSetupFileData. The middle test takes a filter through XML and a binary archive and
 * back. The list tests then add, find, load and save named filters, using real files in a
 * temporary folder. Property and rule codes appear as plain numbers in the expected XML and bytes,
 * so renumbering a constant such as kPropSize (12) fails here.
 */
#include "project/FilterList.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "project/OSConditionMask.h"
#include "platform/WinPath.h"
#include "project/SetupFileData.h"
#include "support/TestSupport.h"
#include "TestContext.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>
#include <string>

using F = CKLNFilesFilter;

namespace {

// Builds a new filter for each call, so no state passes from one case to the next. The fixed name
// leaves property, rule and criteria as the only things that vary.
bool Pass(int32_t property, int32_t rule, const std::string& criteria, const CSetupFileData& e) {
    return F("f", property, rule, criteria).Matches(e);
}

// Packs two 16-bit halves as the version fields hold them: Ver(1, 10) gives 0x0001000A. The cast
// comes before the shift so that a high half of 0x8000 or more is not shifted into the sign bit of
// a promoted int.
uint32_t Ver(uint16_t hi, uint16_t lo) { return uint32_t(hi) << 16 | lo; }

} // namespace

TEST(FilesFilter, NewFilterPassesEmptyFileNames) {
    F f;
    EXPECT_EQ(f.Name, "New Filter");
    EXPECT_EQ(f.Property, F::kPropFilename);
    EXPECT_EQ(f.Rule, F::kRuleEqual);
    EXPECT_TRUE(f.Criteria.empty());
    // The default filter asks for a file name equal to the empty criteria, so it accepts this
    // entry just until a name is set.
    CSetupFileData e;
    EXPECT_TRUE(f.Matches(e));
    e.FileName = "a";
    EXPECT_FALSE(f.Matches(e));
}

TEST(FilesFilter, Rules) {
    // The rows below share these entries, so each carries values for several properties at once.
    // The one called none keeps its defaults and supplies the size 0 and the empty version.
    CSetupFileData small, big, huge, none;
    small.Size = 1000;
    big.Size = 1001;
    // The ull suffix makes this a 64-bit shift, giving 6442450944. Cut to 32 bits the size would
    // be 2147483648, which would fail both the row that asks for more than 4294967296 and the row
    // that asks for the exact number.
    huge.Size = 6ull << 30;  // 6 GiB
    small.FileName = "a.dll";
    big.FileName = "b.exe";
    small.Key = 1;
    small.UseTrueVer = 1;
    small.FileVerMS = Ver(1, 9);
    small.FileVerLS = Ver(0, 0);
    big.UseTrueVer = 1;
    big.FileVerMS = Ver(1, 10);
    big.FileVerLS = Ver(0, 1);
    big.ProdVerMS = Ver(2, 0);
    // Gives big the status text "missing". A present file has a status text as well, which is why
    // small fails the empty rule on status too.
    big.Missing = 1;

    // Criteria is text even for sizes and versions, because the filter converts it to suit the
    // property. The entry pointers refer to the locals above, which outlive the table.
    struct Case {
        int32_t property, rule;
        const char* criteria;
        const CSetupFileData* entry;
        bool pass;
    } cases[] = {
        {F::kPropSize, F::kRuleGreater, "1000", &big, true},
        {F::kPropSize, F::kRuleGreater, "1000", &small, false},
        {F::kPropSize, F::kRuleGreaterOrEqual, "1000", &small, true},
        {F::kPropSize, F::kRuleLess, "abc", &small, false},  // letters count as 0
        {F::kPropSize, F::kRuleEqual, "abc", &none, true},
        {F::kPropSize, F::kRuleEmpty, "", &none, true},
        {F::kPropSize, F::kRuleNotEmpty, "", &small, true},
        // Sizes beyond 32 bits compare as they are.
        {F::kPropSize, F::kRuleGreater, "4294967296", &huge, true},
        {F::kPropSize, F::kRuleEqual, "6442450944", &huge, true},
        {F::kPropSize, F::kRuleLess, "1000", &huge, false},
        {F::kPropSize, F::kRuleMatchPattern, "6442*", &huge, true},
        {F::kPropSize, F::kRuleMatchPattern, "100?", &big, true},
        {F::kPropFileVersion, F::kRuleGreater, "1.10", &small, false},
        {F::kPropFileVersion, F::kRuleGreater, "1.10", &big, true},
        {F::kPropFileVersion, F::kRuleEqual, "1.10.0.1", &big, true},
        {F::kPropFileVersion, F::kRuleEqual, "1.10.0.01", &big, false},  // text, not numbers
        {F::kPropFileVersion, F::kRuleEmpty, "", &none, true},
        {F::kPropFileVersion, F::kRuleEmpty, "", &small, false},
        {F::kPropProductVersion, F::kRuleGreaterOrEqual, "2", &big, true},
        {F::kPropKeyfile, F::kRuleEqual, "true", &small, true},
        {F::kPropKeyfile, F::kRuleEqual, "true", &big, false},
        {F::kPropStatus, F::kRuleEmpty, "", &small, false},
        {F::kPropStatus, F::kRuleEmpty, "", &big, false},
        {F::kPropStatus, F::kRuleEqual, "missing", &big, true},
        {F::kPropStatus, F::kRuleNotEqual, "Missing", &small, true},
        {F::kPropFilename, F::kRuleMatchPattern, "*.DLL", &small, true},
        {F::kPropFilename, F::kRuleNotMatchPattern, "*.DLL", &small, false},
        {F::kPropFilename, F::kRuleNotMatchPattern, "*.DLL", &big, true},
        {F::kPropFilename, F::kRuleLess, "B", &small, true},  // ignores case
        {F::kPropFilename, F::kRuleLessOrEqual, "B.EXE", &big, true},
        {F::kPropFilename, F::kRuleGreater, "a.dll", &small, false},
        {F::kPropBuildConfigs, F::kRuleEqual, "all", &small, true},
        {F::kPropOSCondition, F::kRuleEqual, "All", &small, true},
        // Unknown codes pass nothing.
        {14, F::kRuleEmpty, "", &none, false},
        {-1, F::kRuleEmpty, "", &none, false},
        {F::kPropFilename, 10, "", &none, false},
        {F::kPropFilename, -3, "", &none, false},
    };
    // gtest evaluates the streamed message only when a row fails, so the name lookups for codes
    // such as 14 or -1 do not run while the rows pass.
    for (const Case& c : cases)
        EXPECT_EQ(Pass(c.property, c.rule, c.criteria, *c.entry), c.pass)
            << F::GetPropertyName(c.property) << " " << F::GetRuleName(c.rule) << " " << c.criteria;
}

TEST(FilesFilter, ValuesOfTextProperties) {
  {
    // Pins the time zone before any date is matched. The time set below is exactly midnight UTC,
    // so converting it in a zone west of UTC would give 1970-12-31. tzset makes the C library take
    // up the new TZ value.
    qvtest::ScopedEnv tz("TZ", "UTC");
    tzset();
    CSetupFileData e;
    e.Desc = "d";
    e.Dest = "%AppFolder%";
    e.Ext = "dll";
    e.Source = "C:\\src";
    e.RTCond = "x > 1";
    e.BuildConfigs = {"Release", "Beta"};
    e.TmModify = 86400 * 365;  // 1971-01-01
    // A new entry stands for all systems, as the "All" row of the Rules test shows. The masks are
    // therefore emptied first, so that the bits set next name just two systems.
    ClearOSMaskAll(e.OSCond);
    e.OSCond[1] = 0x11;  // Windows 95a and Windows 98

    EXPECT_TRUE(Pass(F::kPropDescription, F::kRuleEqual, "D", e));
    EXPECT_TRUE(Pass(F::kPropDestination, F::kRuleEqual, "%appfolder%", e));
    EXPECT_TRUE(Pass(F::kPropExtension, F::kRuleEqual, "DLL", e));
    EXPECT_TRUE(Pass(F::kPropLocalFolder, F::kRuleMatchPattern, "c:\\*", e));
    EXPECT_TRUE(Pass(F::kPropScriptCondition, F::kRuleEqual, "x > 1", e));
    // Several configurations are joined in list order by a comma without a space, and the criteria
    // has to be written the same way.
    EXPECT_TRUE(Pass(F::kPropBuildConfigs, F::kRuleEqual, "Release,Beta", e));
    EXPECT_TRUE(Pass(F::kPropDate, F::kRuleEqual, "1971-01-01", e));
    EXPECT_TRUE(Pass(F::kPropDate, F::kRuleGreater, "1970-12-31", e));
    EXPECT_TRUE(Pass(F::kPropDate, F::kRuleLess, "1971-01-02", e));
    EXPECT_TRUE(Pass(F::kPropOSCondition, F::kRuleEqual, "Windows 95a,Windows 98", e));
    EXPECT_FALSE(Pass(F::kPropOSCondition, F::kRuleEqual, "All", e));
  }
    // Has to follow the inner block: once ScopedEnv has given TZ back, this second call takes the
    // C library off UTC for the tests that run later in the process.
    tzset();
}

TEST(FilesFilter, XmlAndArchiveForms) {
    // The angle brackets in the name make the test cover escaping, since written raw they would be
    // read as an element.
    F f("Big <files>", F::kPropSize, F::kRuleGreater, "1000");
    CXmlDocument doc;
    doc.SetDocument("<r>\r\n</r>");
    // Steps onto the root, because WriteXml adds its Filter element inside the current element.
    doc.FindElement();
    ASSERT_EQ(f.WriteXml(doc), 1);
    EXPECT_EQ(doc.GetDocument(),
              "<r>\r\n<Filter>\r\n<Name>Big &lt;files&gt;</Name>\r\n<Property>12</Property>\r\n"
              "<Rule>2</Rule>\r\n<Criteria>1000</Criteria>\r\n</Filter>\r\n</r>");

    // Reordered, with an unknown element and a field that is no number.
    CXmlDocument in;
    // ReadXml finds fields by name, so their order and the unknown X element do not matter, and it
    // passes over the Junk sibling to reach Filter. A Rule text without digits reads as 0, whereas
    // a missing Property leaves the member as it was.
    in.SetDocument("<r><Junk/><Filter><Criteria>c</Criteria><X/><Rule>many</Rule><Name>N</Name></Filter></r>");
    in.FindElement();
    F g;
    ASSERT_EQ(g.ReadXml(in), 1);
    EXPECT_EQ(g.Name, "N");
    EXPECT_EQ(g.Criteria, "c");
    EXPECT_EQ(g.Rule, 0);
    EXPECT_EQ(g.Property, F::kPropFilename);  // absent: unchanged
    CXmlDocument none;
    // Filters is a different name from Filter, so there is nothing to read and the result is 0.
    none.SetDocument("<r><Filters/></r>");
    none.FindElement();
    EXPECT_EQ(g.ReadXml(none), 0);

    CMemFile mf;
    {
        CArchive ar(mf, CArchive::store);
        f.Serialize(ar);
        // Closing is asserted before the bytes are compared, so a failed write shows up here and
        // not as a puzzling mismatch.
        ASSERT_TRUE(ar.Close());
    }
    ArchiveBytes want;
    // Compares the exact bytes as well as the round trip. If storing and loading both changed
    // field order in the same way, reading back would still succeed, but this comparison would
    // fail.
    want.D(1).T("Big <files>").D(12).D(2).T("1000");
    EXPECT_EQ(mf.GetData(), want.str());
    CMemFile back(mf.GetData());
    CArchive ar(back, CArchive::load);
    F h;
    // The same Serialize call serves both directions, and the mode of the archive decides between
    // storing and loading.
    h.Serialize(ar);
    ASSERT_TRUE(ar.Close());
    EXPECT_EQ(h.Name, "Big <files>");
    EXPECT_EQ(h.Property, 12);
    EXPECT_EQ(h.Rule, 2);
    EXPECT_EQ(h.Criteria, "1000");
}

TEST(FilterList, AddFindRemove) {
    CFilterList list;
    EXPECT_EQ(list.AddFilter("Keys", F::kPropKeyfile, F::kRuleNotEmpty, ""), 1);
    // Names are unique regardless of case, so KEYS collides with Keys. The call returns 0 and the
    // first filter stays, as its property shows below.
    EXPECT_EQ(list.AddFilter("KEYS", F::kPropSize, F::kRuleEqual, "0"), 0);
    EXPECT_EQ(list.AddFilter("Dlls", F::kPropFilename, F::kRuleMatchPattern, "*.dll"), 1);
    ASSERT_NE(list.FindFilter("keys"), nullptr);
    EXPECT_EQ(list.FindFilter("keys")->Property, F::kPropKeyfile);
    list.RemoveFilter("KEYS");
    EXPECT_EQ(list.FindFilter("Keys"), nullptr);
    ASSERT_EQ(list.Filters.size(), 1u);
    list.RemoveFilter("nothing");
    list.RemoveAll();
    EXPECT_TRUE(list.Filters.empty());
}

TEST(FilterList, LoadAndSave) {
    qvtest::TempDir dir;
    // The input mixes what a load has to cope with: an XML declaration, a foreign element between
    // filters, a name repeated in other case, fields out of order and codes with no meaning.
    qvtest::WriteHostFile(dir.hostPath("f.xml"),
                          "<?xml version=\"1.0\"?>\r\n<KLNListFilters>\r\n"
                          "<Filter><Name>Dlls</Name><Property>6</Property><Rule>8</Rule><Criteria>*.dll</Criteria></Filter>\r\n"
                          "<Other/>\r\n"
                          "<Filter><Name>DLLS</Name><Property>12</Property></Filter>\r\n"
                          "<Filter><Rule>99</Rule><Name>Odd</Name><Property>77</Property></Filter>\r\n"
                          "</KLNListFilters>\r\n");
    CFilterList list;
    ASSERT_EQ(list.LoadFromFile(dir.winPath("f.xml")), 1);
    // A successful load records its path, which the later SaveToFile call without an argument
    // relies on.
    EXPECT_EQ(list.FileName, dir.winPath("f.xml"));
    ASSERT_EQ(list.Filters.size(), 2u);  // the duplicate name is dropped, the first wins
    EXPECT_EQ(list.Filters[0]->Property, F::kPropFilename);
    EXPECT_EQ(list.Filters[1]->Name, "Odd");
    EXPECT_EQ(list.Filters[1]->Rule, 99);  // unknown codes are kept
    EXPECT_EQ(list.Filters[1]->Property, 77);

    // Saving to an empty path writes back the loaded file.
    list.AddFilter("New", F::kPropSize, F::kRuleLess, "10");
    ASSERT_EQ(list.SaveToFile(), 1);
    // The file is rebuilt from the list alone. The declaration, the foreign element and the
    // dropped duplicate are gone, the fields of Odd now stand in the fixed order, and an empty
    // criteria still gets its element.
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("f.xml")),
              "<KLNListFilters>\r\n"
              "<Filter>\r\n<Name>Dlls</Name>\r\n<Property>6</Property>\r\n<Rule>8</Rule>\r\n<Criteria>*.dll</Criteria>\r\n</Filter>\r\n"
              "<Filter>\r\n<Name>Odd</Name>\r\n<Property>77</Property>\r\n<Rule>99</Rule>\r\n<Criteria/>\r\n</Filter>\r\n"
              "<Filter>\r\n<Name>New</Name>\r\n<Property>12</Property>\r\n<Rule>6</Rule>\r\n<Criteria>10</Criteria>\r\n</Filter>\r\n"
              "</KLNListFilters>\r\n");

    CFilterList again;
    ASSERT_EQ(again.LoadFromFile(dir.winPath("f.xml")), 1);
    EXPECT_EQ(again.Filters.size(), 3u);

    // Saving elsewhere moves FileName there.
    ASSERT_EQ(again.SaveToFile(dir.winPath("g.xml")), 1);
    EXPECT_EQ(again.FileName, dir.winPath("g.xml"));
}

TEST(FilterList, FailuresLeaveListAndFile) {
    qvtest::TempDir dir;
    CFilterList list;
    // One filter is present from the start, so a failed load that cleared or extended the list
    // would be noticed.
    list.AddFilter("Keep", F::kPropKeyfile, F::kRuleNotEmpty, "");
    EXPECT_EQ(list.LoadFromFile(dir.winPath("missing.xml")), 0);
    // Well-formed, with a readable filter inside, but refused because the root element has another
    // name.
    qvtest::WriteHostFile(dir.hostPath("other.xml"), "<Filters><Filter><Name>x</Name></Filter></Filters>");
    EXPECT_EQ(list.LoadFromFile(dir.winPath("other.xml")), 0);
    // Has the right root name, but its elements are left unclosed, so the parse fails.
    qvtest::WriteHostFile(dir.hostPath("bad.xml"), "<KLNListFilters><Filter>");
    EXPECT_EQ(list.LoadFromFile(dir.winPath("bad.xml")), 0);
    ASSERT_EQ(list.Filters.size(), 1u);
    EXPECT_EQ(list.Filters[0]->Name, "Keep");
    // A failed load must not record its path either; otherwise the save without an argument below
    // would have a target.
    EXPECT_TRUE(list.FileName.empty());

    // Nothing to save to; a folder that does not exist.
    EXPECT_EQ(list.SaveToFile(), 0);
    EXPECT_EQ(list.SaveToFile(dir.winPath("no\\such\\f.xml")), 0);

    // A save that cannot replace its target (a folder here) fails and
    // leaves it as it was.
    ASSERT_EQ(mkdir(dir.hostPath("sub").c_str(), 0755), 0);
    // The file inside keeps the folder from being empty, and its unchanged content shows that the
    // failed save left the folder alone.
    qvtest::WriteHostFile(dir.hostPath("sub/inner.txt"), "x");
    EXPECT_EQ(list.SaveToFile(dir.winPath("sub")), 0);
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("sub/inner.txt")), "x");

    // The text "old" is no filter document, so the load below can succeed only if the new content
    // really took its place.
    qvtest::WriteHostFile(dir.hostPath("ro.xml"), "old");
    ASSERT_EQ(chmod(dir.hostPath("ro.xml").c_str(), 0444), 0);
    list.AddFilter("More", F::kPropSize, F::kRuleEmpty, "");
    EXPECT_EQ(list.SaveToFile(dir.winPath("ro.xml")), 1);  // read-only files are replaced
    CFilterList check;
    ASSERT_EQ(check.LoadFromFile(dir.winPath("ro.xml")), 1);
    EXPECT_EQ(check.Filters.size(), 2u);
}

TEST(FilterList, DefaultFiltersFile) {
    CFilterList list;
    // Reads the filters file from the program's data folder, so a broken data file fails here.
    // LoadFromFile takes Windows-form paths, hence the conversion from the host path.
    const std::string path = qv::platform::HostToWinPath(std::string(QV_BIN_DIR) + "/Data/_def_filters.xml");
    ASSERT_EQ(list.LoadFromFile(path), 1);
    EXPECT_FALSE(list.Filters.empty());
}
