/*
 * Carries the record of one file between its four forms: the object, the FileData XML element, the
 * binary archive and the real file on disk. WriteEntry fixes the XML field order once for two
 * writers, while ReadXml accepts the fields in any order through a name table. SetFromFile fills a
 * record from disk by way of TakeFileStatus and TakeFileVersion, in that order. The two stored
 * forms differ: the XML alone holds CompressedSize and CompressedMD5, the archive alone holds
 * LargestUpdateSize and the update records. A new field has to be added by hand to each form that
 * should carry it, and to CopyFrom and IsEqual.
 */
#include "project/SetupFileData.h"

#include "core/Archive.h"
#include "core/FileStatus.h"
#include "core/FileVersionInfo.h"
#include "core/Md5Hasher.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/PeVersionInfo.h"
#include "project/FolderPaths.h"
#include "project/SessionVarManager.h"
#include "platform/WinPath.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

IMPLEMENT_SERIAL(CSetupFileData, CArchivable, 1)

CSetupFileData::CSetupFileData() {
    // Every record starts with a mask of full length and the set that stands for all
    // configurations. The loading code below counts on this: it empties the set before reading,
    // and restores the mask length afterwards.
    EnsureOSMaskSize(OSCond, kOSMaskWords);
    SetConfigSetToAll(BuildConfigs);
}

namespace {

// The two roads of the writer below: into a document, through the typed
// values, and straight into text.
struct DocumentFieldWriter {
    CXmlDocument& doc;
    // True only once the element is also entered, so Close is called just for elements that were
    // really opened.
    bool Open(const char* name) { return doc.AddElement(name, nullptr, false, true) && doc.EnterElement(); }
    void Close() { doc.LeaveElement(); }
    void Text(const char* name, const std::string& value) { XmlWriteString(doc, name, value); }
    void Int(const char* name, int32_t value) { XmlWriteInt(doc, name, value); }
    void UInt(const char* name, uint32_t value) { XmlWriteUInt(doc, name, value); }
    void UInt64(const char* name, uint64_t value) { XmlWriteUInt64(doc, name, value); }
    void Byte(const char* name, uint32_t value) { XmlWriteByte(doc, name, value); }
};

struct TextFieldWriter {
    CXmlTextWriter& out;
    bool Open(const char* name) {
        out.OpenElement(name);
        return true;
    }
    void Close() { out.CloseElement(); }
    void Text(const char* name, const std::string& value) { out.AddElement(name, value); }
    void Int(const char* name, int32_t value) { out.AddNumber(name, value); }
    void UInt(const char* name, uint32_t value) { out.AddUnsigned(name, value); }
    void UInt64(const char* name, uint64_t value) { out.AddUnsigned(name, value); }
    // Only the low byte is written: 255 stays 255 and 256 would become 0.
    void Byte(const char* name, uint32_t value) { out.AddUnsigned(name, value & 0xFFu); }
};

// The FileData element, its fields in the file's order.
template <class Writer>
bool WriteEntry(Writer& w, const CSetupFileData& e) {
    // Returning here leaves nothing open, so there is no Close to make up for.
    if (!w.Open("FileData")) return false;
    w.Int("FldRef", e.FldRef);
    w.Text("FullName", e.FullName);
    w.Text("FileName", e.FileName);
    w.Text("Source", e.Source);
    w.Text("Ext", e.Ext);
    w.Text("RTSource", e.RTSource);
    w.Text("Desc", e.Desc);
    w.Text("MD5", e.MD5);
    w.Byte("Key", e.Key);
    w.Int("Recurse", e.Recurse);
    w.Int("MatchMode", e.MatchMode);
    w.UInt64("Size", e.Size);
    w.Int("Attrib", e.Attrib);
    // The times are written as signed numbers; the reader takes them back.
    w.Int("TmCreate", static_cast<int32_t>(e.TmCreate));
    w.Int("TmAccess", static_cast<int32_t>(e.TmAccess));
    w.Int("TmModify", static_cast<int32_t>(e.TmModify));
    w.Int("UseTrueVer", e.UseTrueVer);
    w.UInt("ProdVerMS", e.ProdVerMS);
    w.UInt("ProdVerLS", e.ProdVerLS);
    w.UInt("FileVerMS", e.FileVerMS);
    w.UInt("FileVerLS", e.FileVerLS);
    w.UInt("FileDateMS", e.FileDateMS);
    w.UInt("FileDateLS", e.FileDateLS);
    w.Text("Dest", e.Dest);
    w.Byte("ForceInstall", e.ForceInstall);
    w.Int("InstallOrder", e.InstallOrder);
    // One OS child per mask word, in order; the position of a word is its only index. If the list
    // element cannot be opened, just this field is left out.
    if (w.Open("OSCond")) {
        for (uint16_t word : e.OSCond) w.Int("OS", word);
        w.Close();
    }
    w.Text("RTCond", e.RTCond);
    if (w.Open("BuildConfigs")) {
        for (const std::string& name : e.BuildConfigs) w.Text("Cfg", name);
        w.Close();
    }
    w.Text("Notes", e.Notes);
    w.UInt("CompSize", e.CompSize);
    w.UInt("CRC", e.CRC);
    w.Int("StoreOnly", e.StoreOnly);
    w.UInt("CompressedSize", e.CompressedSize);
    w.Text("CompressedMD5", e.CompressedMD5);
    w.Close();
    return true;
}

} // namespace

int CSetupFileData::WriteXml(CXmlDocument& doc) const {
    DocumentFieldWriter w{doc};
    // The overload for text below drops this result, because TextFieldWriter's Open cannot fail.
    return WriteEntry(w, *this) ? 1 : 0;
}

void CSetupFileData::WriteXml(CXmlTextWriter& out) const {
    TextFieldWriter w{out};
    WriteEntry(w, *this);
}

namespace {

// The values index the seen array in ReadXml, so they must run from 0 without gaps and
// kEntryFields must stay last, where it equals the number of fields. Size is left out here and in
// the table, as it is read on its own.
enum EntryField {
    kFldRef, kFullName, kFileName, kSource, kExt, kRTSource, kDesc, kMD5, kKey, kRecurse, kMatchMode, kAttrib,
    kTmCreate, kTmAccess, kTmModify, kUseTrueVer, kProdVerMS, kProdVerLS, kFileVerMS, kFileVerLS, kFileDateMS,
    kFileDateLS, kDest, kForceInstall, kInstallOrder, kOSCond, kRTCond, kBuildConfigs, kNotes, kCompSize, kCRC,
    kStoreOnly, kCompressedSize, kCompressedMD5, kEntryFields
};

int EntryFieldOf(std::string_view name) {
    // Built on the first call and kept, because ReadXml asks once per child element. The keys are
    // views of string literals, which live as long as the program. A name missing here is skipped
    // by the reader even if it has an enumerator and a case.
    static const std::unordered_map<std::string_view, int> fields = {
        {"FldRef", kFldRef}, {"FullName", kFullName}, {"FileName", kFileName}, {"Source", kSource},
        {"Ext", kExt}, {"RTSource", kRTSource}, {"Desc", kDesc}, {"MD5", kMD5}, {"Key", kKey},
        {"Recurse", kRecurse}, {"MatchMode", kMatchMode}, {"Attrib", kAttrib}, {"TmCreate", kTmCreate},
        {"TmAccess", kTmAccess}, {"TmModify", kTmModify}, {"UseTrueVer", kUseTrueVer}, {"ProdVerMS", kProdVerMS},
        {"ProdVerLS", kProdVerLS}, {"FileVerMS", kFileVerMS}, {"FileVerLS", kFileVerLS},
        {"FileDateMS", kFileDateMS}, {"FileDateLS", kFileDateLS}, {"Dest", kDest}, {"ForceInstall", kForceInstall},
        {"InstallOrder", kInstallOrder}, {"OSCond", kOSCond}, {"RTCond", kRTCond}, {"BuildConfigs", kBuildConfigs},
        {"Notes", kNotes}, {"CompSize", kCompSize}, {"CRC", kCRC}, {"StoreOnly", kStoreOnly},
        {"CompressedSize", kCompressedSize}, {"CompressedMD5", kCompressedMD5},
    };
    const auto it = fields.find(name);
    return it == fields.end() ? -1 : it->second;
}

} // namespace

int CSetupFileData::ReadXml(CXmlDocument& doc) {
    // Without a FileData element the record is unchanged; the configuration set is emptied only
    // after this test.
    if (!XmlSeekChild(doc, "FileData") || !doc.EnterElement()) return 0;
    // One walk over the children: the first of each name is read, as a
    // search from the first child would find it; missing fields keep
    // their values, but for the configuration set, which is emptied.
    ClearConfigSet(BuildConfigs);
    bool seen[kEntryFields] = {};
    // Child 0 stands before the first child, so the walk misses none.
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    while (doc.FindChildElement(nullptr)) {
        const int field = EntryFieldOf(doc.GetChildElementName());
        // Unknown names give -1, which must be caught before it is used as an index. A repeated
        // field is passed over, so the first one wins.
        if (field < 0 || seen[field]) continue;
        seen[field] = true;
        auto text = [&doc] { return doc.GetChildText(); };
        // Numbers for one-byte fields are cut to their low eight bits, so 256 reads as 0, whereas
        // the 32-bit fields go through the saturating parser.
        auto byte = [&doc] { return static_cast<uint8_t>(XmlParseDecimalWrap(doc.GetChildText())); };
        auto uint = [&doc] { return XmlParseDecimalSaturate(doc.GetChildText()); };
        switch (field) {
        case kFldRef: FldRef = byte(); break;
        case kFullName: FullName = text(); break;
        case kFileName: FileName = text(); break;
        case kSource: Source = text(); break;
        case kExt: Ext = text(); break;
        case kRTSource: RTSource = text(); break;
        case kDesc: Desc = text(); break;
        case kMD5: MD5 = text(); break;
        case kKey: Key = byte(); break;
        case kRecurse: Recurse = byte(); break;
        case kMatchMode: MatchMode = byte(); break;
        case kAttrib: Attrib = byte(); break;
        case kTmCreate: TmCreate = uint(); break;
        case kTmAccess: TmAccess = uint(); break;
        case kTmModify: TmModify = uint(); break;
        case kUseTrueVer: UseTrueVer = byte(); break;
        case kProdVerMS: ProdVerMS = uint(); break;
        case kProdVerLS: ProdVerLS = uint(); break;
        case kFileVerMS: FileVerMS = uint(); break;
        case kFileVerLS: FileVerLS = uint(); break;
        case kFileDateMS: FileDateMS = uint(); break;
        case kFileDateLS: FileDateLS = uint(); break;
        case kDest: Dest = text(); break;
        case kForceInstall: ForceInstall = byte(); break;
        // InstallOrder is signed, so it takes the wrapping parser and a cast, not the unsigned
        // reader of the fields around it.
        case kInstallOrder: InstallOrder = static_cast<int32_t>(XmlParseDecimalWrap(text())); break;
        case kRTCond: RTCond = text(); break;
        case kNotes: Notes = text(); break;
        case kCompSize: CompSize = uint(); break;
        case kCRC: CRC = uint(); break;
        case kStoreOnly: StoreOnly = byte(); break;
        case kCompressedSize: CompressedSize = uint(); break;
        case kCompressedMD5: CompressedMD5 = text(); break;
        case kOSCond:
        case kBuildConfigs: {
            // The inner loops move the document's position. It is noted here and put back below,
            // which also leaves the entered element, so that the outer walk goes on with the next
            // field.
            const int parent = doc.GetParentIndex(), current = doc.GetCurrentIndex(), child = doc.GetChildIndex();
            // Emptied only when the element is there, so a record without OSCond keeps its mask.
            if (field == kOSCond) OSCond.clear();
            if (doc.EnterElement()) {
                // Every child of the name in order; the mask is cut to its
                // size below.
                if (field == kOSCond) {
                    // Stops after one word more than the mask holds, so an overlong list cannot
                    // make the array grow without bound.
                    while (OSCond.size() <= kOSMaskWords && doc.FindChildElement("OS"))
                        OSCond.push_back(static_cast<uint16_t>(XmlParseDecimalWrap(doc.GetChildText())));
                } else {
                    while (doc.FindChildElement("Cfg")) BuildConfigs.push_back(doc.GetChildText());
                }
            }
            // Runs even when the element was empty or could not be entered, so the mask has its
            // full length again in every case.
            if (field == kOSCond) EnsureOSMaskSize(OSCond, kOSMaskWords);
            doc.SetPosition(parent, current, child);
            break;
        }
        default: break;
        }
    }
    // The size's 64 bits through the reader of its own.
    XmlReadUInt64(doc, "Size", &Size);
    doc.LeaveElement();
    return 1;
}

void CSetupFileData::Serialize(CArchive& ar) {
    // Most calls below serve both directions, so their order is the archive layout. Moving, adding
    // or removing one makes existing archives unreadable from that point on.
    ar.Version();
    ar.Byte(FldRef);
    ar.Text(FullName);
    ar.Text(FileName);
    ar.Text(Source);
    ar.Text(Ext);
    ar.Text(RTSource);
    ar.Text(Desc);
    ar.Text(MD5);
    ar.Byte(Key);
    ar.Byte(Recurse);
    ar.Byte(MatchMode);
    if (ar.IsStoring()) {
        // 32 bits wide: a larger size is stored as the limit, which keeps it
        // recognisable as too large for a patch.
        ar.WriteDword(static_cast<uint32_t>(Size < kPatchSizeLimit ? Size : kPatchSizeLimit));
    } else {
        Size = ar.ReadDword();
    }
    ar.Byte(Attrib);
    ar.Dword(TmCreate);
    ar.Dword(TmAccess);
    ar.Dword(TmModify);
    ar.Byte(UseTrueVer);
    ar.Dword(ProdVerMS);
    ar.Dword(ProdVerLS);
    ar.Dword(FileVerMS);
    ar.Dword(FileVerLS);
    ar.Dword(FileDateMS);
    ar.Dword(FileDateLS);
    ar.Text(Dest);
    ar.Byte(ForceInstall);
    ar.Dword(InstallOrder);
    ar.WordArray(OSCond);
    // The archive brings its own word count, so the length is put right after loading.
    if (ar.IsLoading()) EnsureOSMaskSize(OSCond, kOSMaskWords);
    ar.Text(RTCond);
    // The constructor has already filled the set; without this step its content would still be
    // there when the archived names are read.
    if (ar.IsLoading()) ClearConfigSet(BuildConfigs);
    ar.StringList(BuildConfigs);
    ar.Text(Notes);
    ar.Dword(CompSize);
    ar.Dword(CRC);
    ar.Byte(StoreOnly);
    ar.Dword(LargestUpdateSize);
    // Loading replaces the update records, as it replaces the other lists.
    if (ar.IsLoading()) Updates.clear();
    ar.ObjectList(Updates);
}

std::string CSetupFileData::ComputeMD5() {
    // Emptied before the file is read, so the old hash is not left standing meanwhile. FullName is
    // used as it is: a path with variable names in it has to go through ExpandVariables first.
    MD5.clear();
    MD5 = CMd5Hasher().HashFile(FullName);
    return MD5;
}

void CSetupFileData::ExpandVariables(const CSessionVarManager& vars) {
    // The texts are overwritten and the variable names are lost, so a caller who still needs them
    // expands a copy made with CopyFrom. Desc and Notes are not expanded.
    FullName = vars.Expand(FullName);
    FileName = vars.Expand(FileName);
    Source = vars.Expand(Source);
    Ext = vars.Expand(Ext);
    RTSource = vars.Expand(RTSource);
    Dest = vars.Expand(Dest);
    RTCond = vars.Expand(RTCond);
}

CSetupFileData& CSetupFileData::CopyFrom(const CSetupFileData& o) {
    // Copying a record onto itself must stop here, as Updates.clear() below would delete the very
    // records about to be copied.
    if (&o == this) return *this;
    FldRef = o.FldRef;
    FullName = o.FullName;
    FileName = o.FileName;
    Source = o.Source;
    Ext = o.Ext;
    RTSource = o.RTSource;
    Desc = o.Desc;
    MD5 = o.MD5;
    Key = o.Key;
    ForceInstall = o.ForceInstall;
    Recurse = o.Recurse;
    MatchMode = o.MatchMode;
    Size = o.Size;
    Attrib = o.Attrib;
    TmCreate = o.TmCreate;
    TmAccess = o.TmAccess;
    TmModify = o.TmModify;
    UseTrueVer = o.UseTrueVer;
    ProdVerMS = o.ProdVerMS;
    ProdVerLS = o.ProdVerLS;
    FileVerMS = o.FileVerMS;
    FileVerLS = o.FileVerLS;
    FileDateMS = o.FileDateMS;
    FileDateLS = o.FileDateLS;
    Dest = o.Dest;
    InstallOrder = o.InstallOrder;
    RTCond = o.RTCond;
    Notes = o.Notes;
    CompSize = o.CompSize;
    CRC = o.CRC;
    StoreOnly = o.StoreOnly;
    LargestUpdateSize = o.LargestUpdateSize;
    CompressedSize = o.CompressedSize;
    CompressedMD5 = o.CompressedMD5;

    OSCond = o.OSCond;
    EnsureOSMaskSize(OSCond, kOSMaskWords);
    BuildConfigs = o.BuildConfigs;
    Updates.clear();
    // The update records are copied one by one, so both objects own their own and either may be
    // deleted first. Empty entries are dropped; a source that has some therefore does not compare
    // equal to its copy.
    for (const auto& u : o.Updates)
        if (u) Updates.push_back(std::make_unique<CFileUpdateData>(*u));
    return *this;
}

void CSetupFileData::TakeFileStatus(const CFileStatus& status) {
    Size = status.m_size;
    Attrib = status.m_attribute;
    // The times are kept in 32 bits; higher bits of the status value are cut off.
    TmCreate = static_cast<uint32_t>(status.m_ctime);
    TmAccess = static_cast<uint32_t>(status.m_atime);
    TmModify = static_cast<uint32_t>(status.m_mtime);
    // The version of a previous file is wiped here, so TakeFileVersion has to run after this
    // method, never before it.
    UseTrueVer = 0;
    ProdVerMS = ProdVerLS = FileVerMS = FileVerLS = 0;
    FileDateMS = FileDateLS = 0;
}

bool CSetupFileData::TakeFileVersion(const std::string& winPath) {
    qv::platform::PeVersionInfo info;
    // Nothing is changed without a fixed version block, so the zeros from TakeFileStatus remain
    // and UseTrueVer stays 0.
    if (!LoadFileVersionResource(winPath, info) || !info.hasFixed) return false;
    UseTrueVer = 1;
    ProdVerMS = info.fixed.productVersionMS;
    ProdVerLS = info.fixed.productVersionLS;
    FileVerMS = info.fixed.fileVersionMS;
    FileVerLS = info.fixed.fileVersionLS;
    return true;
}

// ---------------------------------------------------------------- from a file

int CSetupFileData::SetFromFile(const std::string& path, const std::string& baseFolder,
                                const std::vector<std::string>* extensions) {
    CFileStatus status;
    // An empty path or a file whose status cannot be read returns before any field is set.
    if (path.empty() || !GetFileStatus(path, status)) return 0;
    FullName = path;
    // C:\App\bin\tool.exe gives the name tool.exe and the source C:\App\bin. A path without a
    // backslash is all name, with an empty source.
    const size_t slash = path.rfind('\\');
    FileName = slash == std::string::npos ? path : path.substr(slash + 1);
    Source = slash == std::string::npos ? std::string() : path.substr(0, slash);
    Ext = GetFileExtensionLower(path);
    // The default for a source outside baseFolder; one inside it gets its destination from the
    // substitution below.
    Dest = "%AppFolder%";
    if (IsPathWithinFolder(Source, baseFolder)) Dest = SubstituteFolderVariable(Source, baseFolder, "%AppFolder%");
    RTSource = "Archive";
    TakeFileStatus(status);
    // No list at all means that every file is asked for its version, while an empty list means
    // none is. Case does not matter in the comparison.
    const bool wanted = !extensions || std::any_of(extensions->begin(), extensions->end(), [&](const std::string& e) {
                            return qv::platform::EqualsNoCase(e, Ext);
                        });
    // The result is ignored, because a file without version information is still a valid entry. No
    // hash is taken here; that is left to ComputeMD5.
    if (wanted) TakeFileVersion(path);
    return 1;
}

bool CSetupFileData::IsEqual(const CSetupFileData& o) const {
    if (FldRef != o.FldRef || FullName != o.FullName || FileName != o.FileName || Source != o.Source ||
        Ext != o.Ext || RTSource != o.RTSource || Desc != o.Desc || MD5 != o.MD5 || Key != o.Key ||
        ForceInstall != o.ForceInstall || Recurse != o.Recurse || MatchMode != o.MatchMode || Size != o.Size ||
        Attrib != o.Attrib || TmCreate != o.TmCreate || TmAccess != o.TmAccess || TmModify != o.TmModify ||
        UseTrueVer != o.UseTrueVer || ProdVerMS != o.ProdVerMS || ProdVerLS != o.ProdVerLS ||
        FileVerMS != o.FileVerMS || FileVerLS != o.FileVerLS || FileDateMS != o.FileDateMS ||
        FileDateLS != o.FileDateLS || Dest != o.Dest || InstallOrder != o.InstallOrder || RTCond != o.RTCond ||
        Notes != o.Notes || CompSize != o.CompSize || CRC != o.CRC || StoreOnly != o.StoreOnly ||
        LargestUpdateSize != o.LargestUpdateSize || CompressedSize != o.CompressedSize ||
        CompressedMD5 != o.CompressedMD5)
        return false;
    // The equal count checked here lets the loop below index both lists with one counter. Order
    // matters in all three lists: the same configurations in another order count as a difference.
    if (OSCond != o.OSCond || BuildConfigs != o.BuildConfigs || Updates.size() != o.Updates.size()) return false;
    for (size_t i = 0; i < Updates.size(); ++i) {
        const CFileUpdateData* a = Updates[i].get();
        const CFileUpdateData* b = o.Updates[i].get();
        // If either pointer is null, the records match only when both are; otherwise their
        // contents are compared.
        if (!a || !b ? a != b : !a->IsEqual(*b)) return false;
    }
    return true;
}
