/*
 * Saves a project to an XML file and loads it back, working on a bundle of pointers to the
 * project's parts that Init must supply first. Saving builds the whole document in memory except
 * the versions, for which an empty element holds the place, and then streams them into the file at
 * that spot. Loading checks the root and product headers and then fills the bundle's objects
 * section by section. Both directions stop at the first section that fails, and leave either an
 * error text or the name of that section behind.
 */
#include "document/ProjectXmlSerializer.h"

#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/FileAttributes.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/BuildConfigList.h"
#include "project/PatchVersion.h"
#include "project/ProjectData.h"
#include "project/SessionVarManager.h"
#include "scripting/GlobalIncludeLuaFile.h"
#include "settings/DuringInstallingScreenData.h"

#include <unistd.h>

#include <new>

// Supplies the runtime class record that Init's IsKindOf test relies on.
IMPLEMENT_DYNCREATE(CKLNDocSerializeData, CArchivable)

namespace {

const char kRoot[] = "DocumentData";

// Back on the root with no current child, so a search by name looks at
// every child of the root.
void ToRoot(CXmlDocument& doc, int rootParent, int root) { doc.SetPosition(rootParent, root, 0); }

// Adds an element under the current element, enters it, lets write add
// each member, and leaves. False when the element cannot be made or a
// member fails (the members after it are not written).
template <class List, class Write>
bool WriteListSection(CXmlDocument& doc, const char* name, const List& list, Write write) {
    // The new element becomes the current child, which is why EnterElement can step straight into
    // it.
    if (!doc.AddElement(name, nullptr, false, true) || !doc.EnterElement()) return false;
    bool ok = true;
    for (const auto& member : list)
        if (member && !write(*member)) {
            // The loop is left with a break, not a return, so the section is still closed and the
            // caller is back on the element it started from.
            ok = false;
            break;
        }
    doc.LeaveElement();
    return ok;
}

// Each child `name` of the section (searched among the children of the
// current element) becomes a member when read gives one; the rest are
// dropped. A missing section adds nothing.
template <class List, class Read>
void ReadListSection(CXmlDocument& doc, const char* section, const char* name, List& list, Read read) {
    if (!doc.FindChildElement(section) || !doc.EnterElement()) return;
    while (doc.FindChildElement(name)) {
        // The reader may move the position while it works through the member's own elements.
        // Putting back all three indexes, the child included, makes the next search carry on after
        // this member instead of finding it again or getting lost inside it.
        const int parent = doc.GetParentIndex(), current = doc.GetCurrentIndex(), child = doc.GetChildIndex();
        auto member = read(doc);
        doc.SetPosition(parent, current, child);
        if (!member) continue;
        try {
            list.push_back(std::move(member));
        } catch (const std::bad_alloc&) {
            // When memory runs out, the members read so far are kept, the rest are given up, and
            // the section is still left properly.
            break;
        }
    }
    doc.LeaveElement();
}

// An existing file can be replaced when it is no folder and a file can be
// made beside it.
bool CanReplace(const std::string& file) {
    if (qv::platform::IsDirectory(file)) return false;
    std::string host;
    if (!qv::platform::WinToHostPath(qv::platform::WinPathFolder(file), host)) return false;
    // Replacing a file needs write and search rights on its folder, not on the file itself, so a
    // read-only file passes. An empty host path stands for the root folder.
    return access(host.empty() ? "/" : host.c_str(), W_OK | X_OK) == 0;
}

} // namespace

// Null or an object of another class leaves the serializer uninitialised, and Save and Load then
// fail with a message. The bundle is only borrowed: it must outlive every call made after this
// one.
void CProjectXmlSerializer::Init(CArchivable* object) {
    m_initialised = 0;
    m_bundle = nullptr;
    m_lastError.clear();
    m_failedSection.clear();
    if (object && object->IsKindOf(RUNTIME_CLASS(CKLNDocSerializeData))) {
        m_bundle = static_cast<CKLNDocSerializeData*>(object);
        m_initialised = 1;
    }
}

// Returns false so that callers can report and leave in one statement; in Save and Load, which
// return int, it becomes 0.
bool CProjectXmlSerializer::Fail(const char* text) {
    m_lastError = text;
    return false;
}

// Records only the section's name and leaves the error text as it is.
bool CProjectXmlSerializer::FailSection(const char* section) {
    m_failedSection = section;
    return false;
}

// ---------------------------------------------------------------- saving

int CProjectXmlSerializer::Save(const std::string& fileName) {
    m_failedSection.clear();
    if (fileName.empty()) return Fail("Filename cannot be empty.");
    CXmlDocument doc;
    int versions = 0;
    // The document is complete before the disk is touched, so a section that fails here leaves an
    // existing file unchanged.
    if (!BuildDocument(doc, versions)) return 0;

    // Remembered from before the write, because afterwards the file exists either way. It decides
    // which failure text fits and whether the attributes are reset.
    const bool exists = qv::platform::PathExists(fileName);
    if (exists && !CanReplace(fileName)) return Fail("Failed to delete existing file.");
    if (!WriteFile(doc, versions, fileName)) {
        // A file that was there before and is now gone gets the message about deletion; any other
        // failed write gets the general one.
        if (exists && !qv::platform::PathExists(fileName)) return Fail("Failed to delete existing file.");
        return Fail("XML save to file failed.");
    }
    // The new file takes the mode of the one it replaced; a saved project is
    // never left read-only.
    if (exists) qv::platform::SetFileAttributes(fileName, qv::platform::kFileAttributeNormal);
    return 1;
}

bool CProjectXmlSerializer::WriteFile(const CXmlDocument& doc, int versions, const std::string& fileName) const {
    // The versions, nearly all of a large project, go straight from the
    // entries into the file in place of the empty Versions element: the
    // document never holds them.
    const std::string_view text = doc.GetDocumentView();
    size_t begin = 0, end = 0;
    // The splice is made only where the placeholder is exactly as BuildDocument left it, followed
    // by its line break. The element is 11 characters long, so with begin at 100 end is 111, and
    // the tail resumes at 113 once the break is skipped.
    if (!doc.GetElementSpan(versions, begin, end) || text.compare(begin, end - begin, "<Versions/>") != 0 ||
        text.compare(end, 2, "\r\n") != 0)
        return false;
    end += 2;
    const auto* list = m_bundle->VersionList;
    return qv::platform::WriteFileAtomic(fileName, [&](const qv::platform::ByteSink& file) {
        // A file too large to be read again is not written: the save fails
        // and an existing file stays as it was.
        size_t written = 0;
        // Every byte of the file passes through here, the text around the versions as well as the
        // versions, so the total is that of the whole file. The size is added before the test: a
        // piece that reaches the limit exactly is written, while one that goes past it is refused
        // and ends the write.
        auto sink = [&](std::string_view piece) {
            written += piece.size();
            return written <= CXmlDocument::kMaxTextSize && file(piece);
        };
        if (!sink(text.substr(0, begin))) return false;
        CXmlTextWriter out(sink);
        out.OpenElement("Versions");
        if (list)
            for (const auto& version : *list)
                if (version) version->WriteXml(out, EntryRanges);
        out.CloseElement();
        // The flush has to come before the tail, so that version text still held by the writer
        // lands inside the Versions element and not after it.
        return out.Flush() && sink(text.substr(end));
    });
}

// Adds the headers and sections under the root in a fixed order and returns at the first failure.
// A null pointer in the bundle is a failure too, except for the version list, which is not looked
// at here: WriteFile treats a null one as empty.
bool CProjectXmlSerializer::BuildDocument(CXmlDocument& doc, int& versions) {
    if (!m_initialised || !m_bundle) return Fail("Class has not been initialized");
    CKLNDocSerializeData& b = *m_bundle;

    const std::string empty = std::string("<") + kRoot + ">\r\n</" + kRoot + ">";
    if (!doc.SetDocument(empty)) return Fail("Failed to create empty XML document.");
    if (!doc.FindElement(kRoot)) return Fail("Failed to find main document element.");

    if (!doc.AddElement("ProductID", kProductId, false, true) ||
        !doc.AddElement("ProductVersion", ProductVersion, false, true) ||
        !doc.AddElement("ProductType", kProductType, false, true))
        return Fail("Failed to add main document headers.");

    // The versions are written into the file in place of this element;
    // their own results do not count.
    if (!doc.AddElement("Versions", nullptr, false, true)) return Fail("Failed to add main document headers.");
    // The index is taken at once, since each element added later becomes the current child in its
    // place. WriteFile needs it to find the placeholder in the finished text.
    versions = doc.GetChildIndex();

    auto writeScreen = [&doc](CKLNScreenBase& screen) { return screen.WriteXml(doc, true); };
    if (!b.BeforeInstallScreens ||
        !WriteListSection(doc, "BeforeInstallingScreens", *b.BeforeInstallScreens, writeScreen))
        return FailSection("BeforeInstallingScreens");

    if (!b.DuringInstallScreens) return Fail("Invalid during install screens list pointer.");
    if (!b.DuringInstallScreens->WriteXml(doc)) return FailSection("DuringInstScreenData");

    if (!b.AfterInstallScreens ||
        !WriteListSection(doc, "AfterInstallingScreens", *b.AfterInstallScreens, writeScreen))
        return FailSection("AfterInstallingScreens");

    if (!b.ProjectSettings) return Fail("Invalid project data pointer.");
    if (!b.ProjectSettings->WriteXml(doc)) return FailSection("ProjectData");

    if (!b.LanguageList ||
        !WriteListSection(doc, "LangSettings", *b.LanguageList,
                          [&doc](const CKLNLanguageMap& language) { return language.WriteXml(doc); }))
        return FailSection("LangSettings");

    if (!b.ProjectSessionVars) return Fail("Invalid session var manager pointer.");
    if (!b.ProjectSessionVars->SaveToXml(doc)) return FailSection("QV2SessionVars");

    if (!b.BuildConfigurationList) return Fail("Invalid build config manager pointer.");
    if (!b.BuildConfigurationList->WriteXml(doc)) return FailSection("BuildConfigurations");

    if (!b.IncludeScriptList) return Fail("Invalid includes list pointer.");
    if (!WriteListSection(doc, "GlobalScriptIncludes", b.IncludeScriptList->Files,
                          [&doc](const CGlobalIncludeLuaFile& file) { return file.WriteXml(doc) != 0; }))
        return FailSection("GlobalScriptIncludes");
    return true;
}

// ---------------------------------------------------------------- loading

int CProjectXmlSerializer::Load(const std::string& fileName) {
    m_failedSection.clear();
    if (fileName.empty()) return Fail("Filename cannot be empty.");
    if (!qv::platform::PathExists(fileName) || qv::platform::IsDirectory(fileName)) return Fail("File not found.");
    CXmlDocument doc;
    // The entries are read one at a time: the records of one at a time.
    doc.SetFoldedName("FileData");
    if (!doc.LoadFile(fileName) || !doc.HasRootElement()) {
        // The message names no reason; standard error gets it, with its line.
        const std::string why = qv::platform::NonRegularFileReason(fileName);
        // The most specific reason wins: first that the path is no regular file, then the parse
        // error, and the plain text only when neither is known.
        qv::platform::Warn(fileName + ": " + (!why.empty() ? why : doc.GetParseError().empty()
                                                                        ? std::string("cannot be read")
                                                                        : doc.DescribeParseError()));
        return Fail("Invalid XML file.");
    }
    if (!m_initialised || !m_bundle) return Fail("Class has not been initialized");
    doc.SetPosition(0, 0, 0);
    if (!doc.FindElement(kRoot)) return Fail("Failed to find main document element.");

    const int rootParent = doc.GetParentIndex(), root = doc.GetCurrentIndex();
    ToRoot(doc, rootParent, root);
    if (!doc.FindChildElement("ProductID")) return Fail("Failed to find ProductID tag.");
    // The product is checked before any section is read, so a foreign XML file is turned away with
    // the project still intact.
    if (doc.GetChildText() != kProductId) return Fail("Not a Quorvane project file.");
    ToRoot(doc, rootParent, root);
    // The version is optional. When the element is missing, FileProductVersion keeps the value it
    // had.
    if (doc.FindChildElement("ProductVersion")) FileProductVersion = doc.GetChildText();
    ToRoot(doc, rootParent, root);
    // ReadSections takes the current element as the root, so the position must be back there when
    // it is called.
    return ReadSections(doc) ? 1 : 0;
}

// Fills the bundle's objects in place and does not roll back: when a section fails, those before
// it already hold the file's data and those after it still hold the old. The position returns to
// the root before each section, so the order of sections in the file does not matter.
bool CProjectXmlSerializer::ReadSections(CXmlDocument& doc) {
    CKLNDocSerializeData& b = *m_bundle;
    const int rootParent = doc.GetParentIndex(), root = doc.GetCurrentIndex();

    if (!b.ProjectSettings) return Fail("Invalid project data pointer.");
    if (!b.ProjectSettings->ReadXml(doc)) return FailSection("ProjectData");

    ToRoot(doc, rootParent, root);
    if (!b.VersionList) return FailSection("Versions");
    b.VersionList->clear();
    // Versions must be present in the file, though it may be empty. LangSettings and
    // GlobalScriptIncludes have no such test, so a file without them just gives empty lists.
    if (!doc.FindChildElement("Versions")) return FailSection("Versions");
    // The test above left Versions as the current child. Without going back, the search in
    // ReadListSection would start after it and find nothing.
    ToRoot(doc, rootParent, root);
    ReadListSection(doc, "Versions", "PatchVersionData", *b.VersionList, [this](CXmlDocument& d) {
        auto version = std::make_unique<CPatchVersion>();
        // A version that cannot be read is left out of the list and the load goes on.
        return version->ReadXml(d, EntryRanges) ? std::move(version) : nullptr;
    });

    ToRoot(doc, rootParent, root);
    if (!XmlReadScreens(doc, b.BeforeInstallScreens, "BeforeInstallingScreens"))
        return FailSection("BeforeInstallingScreens");

    ToRoot(doc, rootParent, root);
    if (!b.DuringInstallScreens) return Fail("Invalid during install screens list pointer.");
    // Reset first, so that values from the previous project don't show through where the file has
    // none.
    b.DuringInstallScreens->Reset();
    if (!b.DuringInstallScreens->ReadXml(doc)) return FailSection("DuringInstScreenData");

    ToRoot(doc, rootParent, root);
    if (!XmlReadScreens(doc, b.AfterInstallScreens, "AfterInstallingScreens"))
        return FailSection("AfterInstallingScreens");

    ToRoot(doc, rootParent, root);
    if (!b.LanguageList) return FailSection("LangSettings");
    b.LanguageList->clear();
    ReadListSection(doc, "LangSettings", "Language", *b.LanguageList, [](CXmlDocument& d) {
        auto language = std::make_unique<CKLNLanguageMap>();
        return language->ReadXml(d) ? std::move(language) : nullptr;
    });

    ToRoot(doc, rootParent, root);
    if (!b.ProjectSessionVars) return Fail("Invalid session var manager pointer.");
    const bool varsRead = b.ProjectSessionVars->LoadFromXml(doc, true);
    // The built-in values are refreshed before the result is tested, so they are brought up to
    // date even when reading the variables failed.
    b.ProjectSessionVars->RefreshBuiltinValues();
    if (!varsRead) return FailSection("QV2SessionVars");

    ToRoot(doc, rootParent, root);
    if (!b.BuildConfigurationList) return Fail("Invalid build config manager pointer.");
    if (!b.BuildConfigurationList->ReadXml(doc)) return FailSection("BuildConfigurations");

    ToRoot(doc, rootParent, root);
    if (!b.IncludeScriptList) return Fail("Invalid includes list pointer.");
    // Emptied before reading, because ReadListSection only appends and the old includes would
    // otherwise stay in front of the new ones.
    b.IncludeScriptList->Files.clear();
    ReadListSection(doc, "GlobalScriptIncludes", "GlobalIncludeScriptFile", b.IncludeScriptList->Files,
                    [](CXmlDocument& d) {
                        auto file = std::make_unique<CGlobalIncludeLuaFile>();
                        return file->ReadXml(d) ? std::move(file) : nullptr;
                    });
    return true;
}
