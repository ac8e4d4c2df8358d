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

IMPLEMENT_SERIAL(CSetupFileData, CArchivable, 1)

CSetupFileData::CSetupFileData() {
    EnsureOSMaskSize(OSCond, kOSMaskWords);
    SetConfigSetToAll(BuildConfigs);
}

int CSetupFileData::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("FileData", nullptr, false, true) || !doc.EnterElement()) return 0;
    XmlWriteInt(doc, "FldRef", FldRef);
    XmlWriteString(doc, "FullName", FullName);
    XmlWriteString(doc, "FileName", FileName);
    XmlWriteString(doc, "Source", Source);
    XmlWriteString(doc, "Ext", Ext);
    XmlWriteString(doc, "RTSource", RTSource);
    XmlWriteString(doc, "Desc", Desc);
    XmlWriteString(doc, "MD5", MD5);
    XmlWriteByte(doc, "Key", Key);
    XmlWriteInt(doc, "Recurse", Recurse);
    XmlWriteInt(doc, "MatchMode", MatchMode);
    XmlWriteUInt64(doc, "Size", Size);
    XmlWriteInt(doc, "Attrib", Attrib);
    XmlWriteInt(doc, "TmCreate", static_cast<int32_t>(TmCreate));
    XmlWriteInt(doc, "TmAccess", static_cast<int32_t>(TmAccess));
    XmlWriteInt(doc, "TmModify", static_cast<int32_t>(TmModify));
    XmlWriteInt(doc, "UseTrueVer", UseTrueVer);
    XmlWriteUInt(doc, "ProdVerMS", ProdVerMS);
    XmlWriteUInt(doc, "ProdVerLS", ProdVerLS);
    XmlWriteUInt(doc, "FileVerMS", FileVerMS);
    XmlWriteUInt(doc, "FileVerLS", FileVerLS);
    XmlWriteUInt(doc, "FileDateMS", FileDateMS);
    XmlWriteUInt(doc, "FileDateLS", FileDateLS);
    XmlWriteString(doc, "Dest", Dest);
    XmlWriteByte(doc, "ForceInstall", ForceInstall);
    XmlWriteInt(doc, "InstallOrder", InstallOrder);
    doc.AddElement("OSCond", nullptr, false, true);
    if (doc.EnterElement()) {
        for (uint16_t w : OSCond) XmlWriteInt(doc, "OS", w);
        doc.LeaveElement();
    }
    XmlWriteString(doc, "RTCond", RTCond);
    XmlWriteStringList(doc, &BuildConfigs, "BuildConfigs", "Cfg");
    XmlWriteString(doc, "Notes", Notes);
    XmlWriteUInt(doc, "CompSize", CompSize);
    XmlWriteUInt(doc, "CRC", CRC);
    XmlWriteInt(doc, "StoreOnly", StoreOnly);
    XmlWriteUInt(doc, "CompressedSize", CompressedSize);
    XmlWriteString(doc, "CompressedMD5", CompressedMD5);
    doc.LeaveElement();
    return 1;
}

int CSetupFileData::ReadXml(CXmlDocument& doc) {
    if (!XmlSeekChild(doc, "FileData") || !doc.EnterElement()) return 0;
    XmlReadByte(doc, "FldRef", &FldRef);
    XmlReadString(doc, "FullName", &FullName);
    XmlReadString(doc, "FileName", &FileName);
    XmlReadString(doc, "Source", &Source);
    XmlReadString(doc, "Ext", &Ext);
    XmlReadString(doc, "RTSource", &RTSource);
    XmlReadString(doc, "Desc", &Desc);
    XmlReadString(doc, "MD5", &MD5);
    XmlReadByte(doc, "Key", &Key);
    XmlReadByte(doc, "Recurse", &Recurse);
    XmlReadByte(doc, "MatchMode", &MatchMode);
    XmlReadUInt64(doc, "Size", &Size);
    XmlReadByte(doc, "Attrib", &Attrib);
    XmlReadULong(doc, "TmCreate", &TmCreate);
    XmlReadULong(doc, "TmAccess", &TmAccess);
    XmlReadULong(doc, "TmModify", &TmModify);
    XmlReadByte(doc, "UseTrueVer", &UseTrueVer);
    XmlReadUInt(doc, "ProdVerMS", &ProdVerMS);
    XmlReadUInt(doc, "ProdVerLS", &ProdVerLS);
    XmlReadUInt(doc, "FileVerMS", &FileVerMS);
    XmlReadUInt(doc, "FileVerLS", &FileVerLS);
    XmlReadUInt(doc, "FileDateMS", &FileDateMS);
    XmlReadUInt(doc, "FileDateLS", &FileDateLS);
    XmlReadString(doc, "Dest", &Dest);
    XmlReadByte(doc, "ForceInstall", &ForceInstall);
    XmlReadInt(doc, "InstallOrder", &InstallOrder);

    if (XmlSeekChild(doc, "OSCond")) {
        OSCond.clear();
        if (doc.EnterElement()) {
            // Every OS child in order; the mask is cut to its size below.
            doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
            while (OSCond.size() <= kOSMaskWords && doc.FindChildElement("OS"))
                OSCond.push_back(static_cast<uint16_t>(XmlParseDecimalWrap(doc.GetChildText())));
            doc.LeaveElement();
        }
        EnsureOSMaskSize(OSCond, kOSMaskWords);
    }
    XmlReadString(doc, "RTCond", &RTCond);
    XmlReadStringList(doc, &BuildConfigs, "BuildConfigs", "Cfg");
    XmlReadString(doc, "Notes", &Notes);
    XmlReadUInt(doc, "CompSize", &CompSize);
    XmlReadUInt(doc, "CRC", &CRC);
    XmlReadByte(doc, "StoreOnly", &StoreOnly);
    XmlReadUInt(doc, "CompressedSize", &CompressedSize);
    XmlReadString(doc, "CompressedMD5", &CompressedMD5);
    doc.LeaveElement();
    return 1;
}

void CSetupFileData::Serialize(CArchive& ar) {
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
    if (ar.IsLoading()) EnsureOSMaskSize(OSCond, kOSMaskWords);
    ar.Text(RTCond);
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
    MD5.clear();
    MD5 = CMd5Hasher().HashFile(FullName);
    return MD5;
}

void CSetupFileData::ExpandVariables(const CSessionVarManager& vars) {
    FullName = vars.Expand(FullName);
    FileName = vars.Expand(FileName);
    Source = vars.Expand(Source);
    Ext = vars.Expand(Ext);
    RTSource = vars.Expand(RTSource);
    Dest = vars.Expand(Dest);
    RTCond = vars.Expand(RTCond);
}

CSetupFileData& CSetupFileData::CopyFrom(const CSetupFileData& o) {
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
    for (const auto& u : o.Updates)
        if (u) Updates.push_back(std::make_unique<CFileUpdateData>(*u));
    return *this;
}

void CSetupFileData::TakeFileStatus(const CFileStatus& status) {
    Size = status.m_size;
    Attrib = status.m_attribute;
    TmCreate = static_cast<uint32_t>(status.m_ctime);
    TmAccess = static_cast<uint32_t>(status.m_atime);
    TmModify = static_cast<uint32_t>(status.m_mtime);
    UseTrueVer = 0;
    ProdVerMS = ProdVerLS = FileVerMS = FileVerLS = 0;
    FileDateMS = FileDateLS = 0;
}

bool CSetupFileData::TakeFileVersion(const std::string& winPath) {
    qv::platform::PeVersionInfo info;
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
    if (path.empty() || !GetFileStatus(path, status)) return 0;
    FullName = path;
    const size_t slash = path.rfind('\\');
    FileName = slash == std::string::npos ? path : path.substr(slash + 1);
    Source = slash == std::string::npos ? std::string() : path.substr(0, slash);
    Ext = GetFileExtensionLower(path);
    Dest = "%AppFolder%";
    if (IsPathWithinFolder(Source, baseFolder)) Dest = SubstituteFolderVariable(Source, baseFolder, "%AppFolder%");
    RTSource = "Archive";
    TakeFileStatus(status);
    const bool wanted = !extensions || std::any_of(extensions->begin(), extensions->end(), [&](const std::string& e) {
                            return qv::platform::EqualsNoCase(e, Ext);
                        });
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
    if (OSCond != o.OSCond || BuildConfigs != o.BuildConfigs || Updates.size() != o.Updates.size()) return false;
    for (size_t i = 0; i < Updates.size(); ++i) {
        const CFileUpdateData* a = Updates[i].get();
        const CFileUpdateData* b = o.Updates[i].get();
        if (!a || !b ? a != b : !a->IsEqual(*b)) return false;
    }
    return true;
}
