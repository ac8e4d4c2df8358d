/*
 * Checks how registry keys and values become script lines, first item by item and then through a
 * walk over an in-memory registry. The mode picks what is written: 0 for keys, 1 for values, 2 for
 * both. The walk hands its text to a callback and reports to a working window obtained from the
 * services, through which a test can also cancel. The last test sets the result beside that of the
 * REG file importer, whose line form differs.
 */
#include "scripting/RegistryToActions.h"

#include "platform/Registry.h"
#include "platform/Services.h"
#include "scripting/RegFileImporter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qv::platform;

namespace {

// A key item, as IsValue keeps its default. The root is given by its short name and the path may
// have outer backslashes; the formatter turns them into HKEY_CURRENT_USER and "Software\\Vendor".
CRegistryImportItem Key(const std::string& path) {
    CRegistryImportItem item;
    item.Root = "\\CurrentUser";
    item.KeyPath = path;
    return item;
}

// Takes the type and the raw bytes separately, so a case can pair a type with data that does not
// suit it, such as a REG_DWORD of one byte. IsValue is what makes it a value; the name may be
// empty.
CRegistryImportItem Value(const std::string& name, uint32_t type, const std::string& bytes) {
    CRegistryImportItem item = Key("\\Software\\Vendor\\");
    item.IsValue = true;
    item.ValueName = name;
    item.Value.Assign(type, bytes);
    return item;
}

// What the working window saw; kept by the services, since the window goes
// when the import ends.
struct WorkingLog {
    std::vector<std::string> texts;
    int pumps = 0;
    // The count is raised before it is compared, so its first value is 1 and -1 never cancels.
    int cancelAtPump = -1;
    std::pair<int32_t, int32_t> size;
};

// Writes into a log it does not own. The log sits in WorkingServices, which must outlive the
// window.
class FakeWorking : public IWorkingWindow {
public:
    explicit FakeWorking(WorkingLog& log) : m_log(log) {}
    void SetText(const std::string& text) override { m_log.texts.push_back(text); }
    void PumpMessages() override {
        // The pump is counted even without a flag. The flag belongs to whoever called
        // SetCancelFlag and is only borrowed here.
        if (++m_log.pumps == m_log.cancelAtPump && m_flag) *m_flag = 1;
    }
    void SetCancelFlag(int32_t* f) override { m_flag = f; }
    bool IsCancelled() const override { return m_flag && *m_flag; }
    void ResizeTo(int32_t w, int32_t h) override { m_log.size = {w, h}; }

private:
    WorkingLog& m_log;
    int32_t* m_flag = nullptr;
};

// Windows opened from one services object share a single log, so a test uses a new object for each
// import.
class WorkingServices : public RecordingServices {
public:
    std::unique_ptr<IWorkingWindow> OpenWorkingWindow(const WorkingRequest& request) override {
        // Recording each request lets a test see that just one window was opened for the whole
        // import.
        requests.push_back(request.text);
        return std::make_unique<FakeWorking>(log);
    }
    std::vector<std::string> requests;
    WorkingLog log;
};

// Builds Vendor with two values, and below it App, with a value and the sub key Deep, and an empty
// Other. Each handle is closed again, because the tests end by expecting none open.
void Fill(MemoryRegistry& reg) {
    RegKey k = 0;
    ASSERT_EQ(reg.CreateKey(HKEY_CURRENT_USER, "Software\\Vendor", KEY_ALL_ACCESS, k), kRegOk);
    reg.SetValue(k, "Name", REG_SZ, RegStringData("x\"y"));
    reg.SetValue(k, "Count", REG_DWORD, RegDwordData(0xFFFFFFFFu));
    reg.CloseKey(k);
    // Other is created before App although the walk lists App first, so the expected scripts do
    // not simply repeat the order of creation.
    ASSERT_EQ(reg.CreateKey(HKEY_CURRENT_USER, "Software\\Vendor\\Other", KEY_ALL_ACCESS, k), kRegOk);
    reg.CloseKey(k);
    // Creating Deep also creates App in between. App then has to be opened by itself to receive
    // its value.
    ASSERT_EQ(reg.CreateKey(HKEY_CURRENT_USER, "Software\\Vendor\\App\\Deep", KEY_ALL_ACCESS, k), kRegOk);
    reg.CloseKey(k);
    ASSERT_EQ(reg.OpenKey(HKEY_CURRENT_USER, "Software\\Vendor\\App", KEY_ALL_ACCESS, k), kRegOk);
    reg.SetValue(k, "Path", REG_EXPAND_SZ, RegStringData("%P%\\bin"));
    reg.CloseKey(k);
}

// The expected scripts are put together from these pieces, each of which ends in its own line
// break.
const char kHeader[] = "\r\n-- Values imported from the Registry:\r\n";
const char kVendor[] = "Registry.CreateKey(HKEY_CURRENT_USER, \"Software\\\\Vendor\");\r\n";
const char kName[] = "Registry.SetValue(HKEY_CURRENT_USER, \"Software\\\\Vendor\", \"Name\", \"x\\\"y\", REG_SZ);\r\n";
// The stored 0xFFFFFFFF is written as a signed number, hence "-1".
const char kCount[] = "Registry.SetValue(HKEY_CURRENT_USER, \"Software\\\\Vendor\", \"Count\", \"-1\", REG_DWORD);\r\n";
const char kApp[] = "Registry.CreateKey(HKEY_CURRENT_USER, \"Software\\\\Vendor\\\\App\");\r\n";
const char kPath[] =
    "Registry.SetValue(HKEY_CURRENT_USER, \"Software\\\\Vendor\\\\App\", \"Path\", \"%P%\\\\bin\", REG_EXPAND_SZ);\r\n";
const char kDeep[] = "Registry.CreateKey(HKEY_CURRENT_USER, \"Software\\\\Vendor\\\\App\\\\Deep\");\r\n";
const char kOther[] = "Registry.CreateKey(HKEY_CURRENT_USER, \"Software\\\\Vendor\\\\Other\");\r\n";

} // namespace

// An item the mode leaves out gives an empty line text, not an error. A type without a script
// form, or data too short for its type, becomes a script comment with the name and type number, so
// the loss stays visible in the script. Parts of a multi-string are joined by bars with none at
// the end.
TEST(RegistryToActions, ItemLines) {
    struct Case {
        CRegistryImportItem item;
        int mode;
        const char* line;
    } cases[] = {
        {Key("\\Software\\Vendor\\"), 0, "Registry.CreateKey(HKEY_CURRENT_USER, \"Software\\\\Vendor\");"},
        {Key("\\Software\\Vendor\\"), 2, "Registry.CreateKey(HKEY_CURRENT_USER, \"Software\\\\Vendor\");"},
        {Key("\\Software\\Vendor\\"), 1, ""},
        {Value("N", REG_SZ, RegStringData("a\r\nb")), 0, ""},
        {Value("N\"q", REG_SZ, RegStringData("a\r\nb")), 1,
         "Registry.SetValue(HKEY_CURRENT_USER, \"Software\\\\Vendor\", \"N\\\"q\", \"a\\r\\nb\", REG_SZ);"},
        {Value("E", REG_EXPAND_SZ, RegStringData("%TEMP%")), 2,
         "Registry.SetValue(HKEY_CURRENT_USER, \"Software\\\\Vendor\", \"E\", \"%TEMP%\", REG_EXPAND_SZ);"},
        {Value("B", REG_BINARY, std::string("\x01\xab\xff", 3)), 2,
         "Registry.SetValue(HKEY_CURRENT_USER, \"Software\\\\Vendor\", \"B\", \"01 AB FF\", REG_BINARY);"},
        {Value("D", REG_DWORD, RegDwordData(0xFFFFFFFFu)), 2,
         "Registry.SetValue(HKEY_CURRENT_USER, \"Software\\\\Vendor\", \"D\", \"-1\", REG_DWORD);"},
        {Value("M", REG_MULTI_SZ, RegMultiStringData({"a'", "b"})), 2,
         "Registry.SetValue(HKEY_CURRENT_USER, \"Software\\\\Vendor\", \"M\", \"a\\'|b\", REG_MULTI_SZ);"},
        // The key's default value is a value, not the key once more.
        {Value("", REG_SZ, RegStringData("d")), 2,
         "Registry.SetValue(HKEY_CURRENT_USER, \"Software\\\\Vendor\", \"\", \"d\", REG_SZ);"},
        {Value("Q\\", REG_QWORD, RegQwordData(5)), 2, "-- Value not imported: \"Q\\\\\" (type 11)"},
        {Value("S", REG_DWORD, "\x01"), 2, "-- Value not imported: \"S\" (type 4)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatRegistryItemLine(c.item, c.mode), c.line) << c.item.ValueName << " mode " << c.mode;

    // The root name is matched without regard to case.
    CRegistryImportItem other = Key("\\X");
    other.Root = "\\localmachine";
    EXPECT_EQ(FormatRegistryItemLine(other, 0), "Registry.CreateKey(HKEY_LOCAL_MACHINE, \"X\");");
}

TEST(RegistryToActions, WalkInTheThreeModes) {
    MemoryRegistry reg;
    Fill(reg);
    ScopedRegistry scopedReg(&reg);
    struct Case {
        int mode;
        bool recurse;
        std::string script;
        // Counts the items visited, not the lines written. Without recursion these are Vendor, its
        // two values, App and Other, making 5; recursion adds Path and Deep. In mode 0 the skipped
        // Name and Count still leave one line break each, which is where the bare breaks in the
        // expected text come from.
        int items;
    } cases[] = {
        {2, false, std::string(kHeader) + kVendor + kName + kCount + kApp + kOther, 5},
        {2, true, std::string(kHeader) + kVendor + kName + kCount + kApp + kPath + kDeep + kOther, 7},
        {0, true, std::string(kHeader) + kVendor + "\r\n\r\n" + kApp + "\r\n" + kDeep + kOther, 7},
        {1, false, std::string(kHeader) + "\r\n" + kName + kCount + "\r\n\r\n", 5},
    };
    for (const Case& c : cases) {
        WorkingServices services;
        ScopedServices scoped(&services);
        std::string script;
        RegistryImportChoice choice;
        choice.RootIndex = 2;
        // The trailing backslash is deliberate input; the cancel test passes the same key without
        // it, and both must work.
        choice.KeyPath = "Software\\Vendor\\";
        choice.ImportWhat = c.mode;
        choice.Recurse = c.recurse;
        EXPECT_EQ(ImportRegistryToActions(choice, [&](const std::string& t) { script += t; }), c.items);
        EXPECT_EQ(script, c.script) << c.mode << c.recurse;
        EXPECT_EQ(services.requests, std::vector<std::string>{"Importing Registry values..."});
        EXPECT_EQ(services.log.size, std::make_pair(500, 150));
        // Other is the last item visited in each of the four cases, including the one that writes
        // values only, so the window follows the walk and not the output.
        EXPECT_EQ(services.log.texts.back(), "Importing Registry values...\r\nHKEY_CURRENT_USER\\Software\\Vendor\\Other");
        // The wait cursor goes on once and off once. The extra parentheses keep the macro from
        // splitting the list at its comma.
        EXPECT_EQ(services.waitCursor, (std::vector<bool>{true, false}));
    }
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST(RegistryToActions, CancelAndMissingKeys) {
    MemoryRegistry reg;
    Fill(reg);
    ScopedRegistry scopedReg(&reg);
    {
        WorkingServices services;
        // The first pump belongs to the Vendor key and the second to Name. The item in hand is
        // still written, so two items are counted and Count is missing.
        services.log.cancelAtPump = 2;
        ScopedServices scoped(&services);
        std::string script;
        RegistryImportChoice choice;
        choice.RootIndex = 2;
        choice.KeyPath = "Software\\Vendor";
        choice.Recurse = true;
        EXPECT_EQ(ImportRegistryToActions(choice, [&](const std::string& t) { script += t; }), 2);
        EXPECT_EQ(script, std::string(kHeader) + kVendor + kName);
    }
    // Index 3 is a real root that lacks this key, and 7 is beyond the five roots. Both give 0
    // items, but the header has already been written by then.
    for (int root : {3, 7}) {
        WorkingServices services;
        ScopedServices scoped(&services);
        std::string script;
        RegistryImportChoice choice;
        choice.RootIndex = root;
        choice.KeyPath = "Software\\Vendor";
        EXPECT_EQ(ImportRegistryToActions(choice, [&](const std::string& t) { script += t; }), 0) << root;
        EXPECT_EQ(script, kHeader);
    }
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

// The same DWORD and multi-string through a REG file and through the
// registry: each import keeps its own line form.
TEST(RegistryToActions, OneValueImportedBothWays) {
    qvtest::TempDir dir;
    // In a REGEDIT4 file the hex(7) bytes are single-byte text: 61 is a, 62 is b, and each of the
    // three zeros becomes a bar, giving "a|b||". A version 5 file would need two bytes per
    // character.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("v.reg"),
                                      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vendor]\r\n"
                                      "\"Count\"=dword:ffffffff\r\n"
                                      "\"M\"=hex(7):61,00,62,00,00\r\n"));
    RecordingServices rec;
    ScopedServices scoped(&rec);
    CRegFileImporter importer;
    ASSERT_EQ(importer.Import(dir.winPath("v.reg")), 1) << importer.GetErrorText();
    EXPECT_EQ(importer.Output,
              "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Vendor\",\"Count\",\"4294967295\",REG_DWORD);\r\n"
              "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Vendor\",\"M\",\"a|b||\",REG_MULTI_SZ);\r\n");

    // From the registry the same data comes out as a signed number and without closing bars, with
    // a blank after each comma.
    EXPECT_EQ(FormatRegistryItemLine(Value("Count", REG_DWORD, RegDwordData(0xFFFFFFFFu)), 1),
              "Registry.SetValue(HKEY_CURRENT_USER, \"Software\\\\Vendor\", \"Count\", \"-1\", REG_DWORD);");
    EXPECT_EQ(FormatRegistryItemLine(Value("M", REG_MULTI_SZ, RegMultiStringData({"a", "b"})), 1),
              "Registry.SetValue(HKEY_CURRENT_USER, \"Software\\\\Vendor\", \"M\", \"a|b\", REG_MULTI_SZ);");
}
