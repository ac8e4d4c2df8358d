/*
 * Fills a build configuration with defaults, edits its list of constants and moves the whole
 * object to and from XML and a binary archive. The constructor sets the values an XML read falls
 * back on, because an absent child leaves its field alone. XML fields are found by name, whereas
 * one Serialize method handles the archive in both directions and depends on the order of its
 * calls. A new stored field therefore has to go into WriteXml, ReadXml and Serialize together. The
 * functions for constants act on the first exact name match.
 */
#include "project/BuildConfig.h"

#include "core/Archive.h"
#include "core/ProjectContext.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/HostFile.h"
#include "project/PreferencesData.h"

IMPLEMENT_SERIAL(CBCVar, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CBuildConfig, CArchivable, VERSIONABLE_SCHEMA | 1)

// ---------------------------------------------------------------- CBCVar

bool CBCVar::WriteXml(CXmlDocument& doc) const {
    // Entering the new element makes it the parent of Name and Value. Leaving it again lets the
    // next constant become a sibling of this one instead of its child.
    if (!doc.AddElement("BCVar", nullptr, false, true) || !doc.EnterElement()) return false;
    XmlWriteString(doc, "Name", Name);
    XmlWriteString(doc, "Value", Value);
    doc.LeaveElement();
    return true;
}

bool CBCVar::ReadXml(CXmlDocument& doc) {
    if (!XmlSeekChild(doc, "BCVar") || !doc.EnterElement()) return false;
    XmlReadString(doc, "Name", &Name);
    XmlReadString(doc, "Value", &Value);
    doc.LeaveElement();
    return true;
}

void CBCVar::Serialize(CArchive& ar) {
    // Version, Name, Value is the stored layout for loading and saving alike, so the order of
    // these calls must not change.
    ar.Version();
    ar.Text(Name);
    ar.Text(Value);
}

// ---------------------------------------------------------------- CBuildConfig

CBuildConfig::CBuildConfig()
    : OutputFolder(kFallbackOutputFolder), ResourceCopyright(kDefaultCopyright),
      ResourceTrademarks(kDefaultTrademarks) {
    const IProjectContext* context = GetProjectContext();
    std::string version = context ? context->GetProgramVersion() : std::string();
    if (version.empty()) version = "1.0.0.0";
    ResourceFileVersion = version;
    ResourceProductVersion = version;

    const PreferencesData* prefs = context ? context->GetPreferences() : nullptr;
    // Without preferences the signing fields keep their initial values from the header and
    // OutputFolder stays at the fallback.
    if (!prefs) return;
    // OutputFolder already holds the fallback from the initialiser list, so a preferred folder
    // that is empty or does not exist needs no else branch. The signing fields below are copied
    // without such a test, empty texts included.
    if (!prefs->OutputFolder.empty() && qv::platform::PathExists(prefs->OutputFolder))
        OutputFolder = prefs->OutputFolder;
    CodeSignLocation = prefs->CodeSignLocation;
    CodeSignSPCFile = prefs->CodeSignSPCFile;
    CodeSignPVKFile = prefs->CodeSignPVKFile;
    CodeSignTimeStampURL = prefs->CodeSignTimeStampURL;
    CodeSignSetups = static_cast<uint32_t>(prefs->CodeSignSetups);
    CodeSigningTool = prefs->CodeSignTool;
    Arguments = prefs->CodeSignArguments;
}

CBCVar* CBuildConfig::FindConstant(const std::string& name) const {
    for (const auto& v : Vars)
        if (v->Name == name) return v.get();
    return nullptr;
}

void CBuildConfig::SetConstant(const std::string& name, const std::string& value, bool add) {
    // A known constant keeps its place in Vars and its address; only the value changes. An unknown
    // name with add false changes nothing, and the caller is not told.
    if (CBCVar* v = FindConstant(name)) v->Value = value;
    else if (add) Vars.push_back(std::make_unique<CBCVar>(name, value));
}

void CBuildConfig::RemoveConstant(const std::string& name) {
    for (auto it = Vars.begin(); it != Vars.end(); ++it) {
        if ((*it)->Name == name) {
            // Erasing destroys the CBCVar, so a pointer obtained earlier from FindConstant must
            // not be used afterwards. It also invalidates the iterator, which is why the loop ends
            // here; a second constant of the same name stays.
            Vars.erase(it);
            return;
        }
    }
}

bool CBuildConfig::RenameConstant(const std::string& oldName, const std::string& newName,
                                  const std::string* newValue) {
    CBCVar* v = FindConstant(oldName);
    if (!v) return false;
    // The object is changed in place, so its position in Vars and pointers to it stay valid.
    // newName is not compared with the other constants; if two end up with one name, lookups find
    // the earlier one.
    v->Name = newName;
    if (newValue) v->Value = *newValue;
    return true;
}

bool CBuildConfig::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("BuildConfig", nullptr, false, true) || !doc.EnterElement()) return false;
    XmlWriteString(doc, "Name", Name);
    XmlWriteString(doc, "PreBuildProg", PreBuildProg);
    XmlWriteString(doc, "PreBuildCmdLine", PreBuildCmdLine);
    XmlWriteByte(doc, "PreBuildWait", PreBuildWait);
    XmlWriteString(doc, "PostBuildProg", PostBuildProg);
    XmlWriteString(doc, "PostBuildCmdLine", PostBuildCmdLine);
    XmlWriteByte(doc, "PostBuildWait", PostBuildWait);
    XmlWriteString(doc, "Filename", Filename);
    XmlWriteString(doc, "OutputFolder", OutputFolder);
    XmlWriteDword(doc, "EncryptArchiveData", EncryptArchiveData);
    XmlWriteString(doc, "CodeSignLocation", CodeSignLocation);
    XmlWriteString(doc, "CodeSignSPCFile", CodeSignSPCFile);
    XmlWriteString(doc, "CodeSignPVKFile", CodeSignPVKFile);
    XmlWriteString(doc, "CodeSignTimeStampURL", CodeSignTimeStampURL);
    XmlWriteString(doc, "CodeSignDescription", CodeSignDescription);
    XmlWriteString(doc, "CodeSignDescriptionURL", CodeSignDescriptionURL);
    XmlWriteDword(doc, "CodeSignSetups", CodeSignSetups);
    XmlWriteInt(doc, "CodeSigningTool", CodeSigningTool);
    XmlWriteString(doc, "Arguments", Arguments);
    XmlWriteDword(doc, "UseCustomIcon", UseCustomIcon);
    XmlWriteString(doc, "CustomIconFile", CustomIconFile);
    XmlWriteString(doc, "ResourceFileVersion", ResourceFileVersion);
    XmlWriteString(doc, "ResourceProductVersion", ResourceProductVersion);
    XmlWriteString(doc, "ResourceCompanyName", ResourceCompanyName);
    XmlWriteString(doc, "ResourceProductName", ResourceProductName);
    XmlWriteString(doc, "ResourceInternalName", ResourceInternalName);
    XmlWriteString(doc, "ResourceFileDescription", ResourceFileDescription);
    XmlWriteString(doc, "ResourceCopyright", ResourceCopyright);
    XmlWriteString(doc, "ResourceTrademarks", ResourceTrademarks);
    XmlWriteString(doc, "ResourcePrivateBuild", ResourcePrivateBuild);
    XmlWriteString(doc, "ResourceSpecialBuild", ResourceSpecialBuild);
    XmlWriteDword(doc, "StampResources", StampResources);
    XmlWriteStringList(doc, &VersionsInBuild, "VersionsInBuild", "VersionName");
    // An empty list still gets its Vars element. Each constant adds its own BCVar below it, and
    // both open elements are left in turn so that the caller is back at the level where it
    // started.
    if (doc.AddElement("Vars", nullptr, false, true) && doc.EnterElement()) {
        for (const auto& v : Vars) v->WriteXml(doc);
        doc.LeaveElement();
    }
    doc.LeaveElement();
    return true;
}

bool CBuildConfig::ReadXml(CXmlDocument& doc) {
    // A failed search returns before any field is touched, so the object keeps its former content,
    // constants included.
    if (!XmlSeekChild(doc, "BuildConfig") || !doc.EnterElement()) return false;
    XmlReadString(doc, "Name", &Name);
    XmlReadString(doc, "PreBuildProg", &PreBuildProg);
    XmlReadString(doc, "PreBuildCmdLine", &PreBuildCmdLine);
    XmlReadByte(doc, "PreBuildWait", &PreBuildWait);
    XmlReadString(doc, "PostBuildProg", &PostBuildProg);
    XmlReadString(doc, "PostBuildCmdLine", &PostBuildCmdLine);
    XmlReadByte(doc, "PostBuildWait", &PostBuildWait);
    XmlReadString(doc, "Filename", &Filename);
    XmlReadString(doc, "OutputFolder", &OutputFolder);
    XmlReadDword(doc, "EncryptArchiveData", &EncryptArchiveData);
    XmlReadString(doc, "CodeSignLocation", &CodeSignLocation);
    XmlReadString(doc, "CodeSignSPCFile", &CodeSignSPCFile);
    XmlReadString(doc, "CodeSignPVKFile", &CodeSignPVKFile);
    XmlReadString(doc, "CodeSignTimeStampURL", &CodeSignTimeStampURL);
    XmlReadString(doc, "CodeSignDescription", &CodeSignDescription);
    XmlReadString(doc, "CodeSignDescriptionURL", &CodeSignDescriptionURL);
    XmlReadDword(doc, "CodeSignSetups", &CodeSignSetups);
    XmlReadInt(doc, "CodeSigningTool", &CodeSigningTool);
    XmlReadString(doc, "Arguments", &Arguments);
    XmlReadDword(doc, "UseCustomIcon", &UseCustomIcon);
    XmlReadString(doc, "CustomIconFile", &CustomIconFile);
    XmlReadString(doc, "ResourceFileVersion", &ResourceFileVersion);
    XmlReadString(doc, "ResourceProductVersion", &ResourceProductVersion);
    XmlReadString(doc, "ResourceCompanyName", &ResourceCompanyName);
    XmlReadString(doc, "ResourceProductName", &ResourceProductName);
    XmlReadString(doc, "ResourceInternalName", &ResourceInternalName);
    XmlReadString(doc, "ResourceFileDescription", &ResourceFileDescription);
    XmlReadString(doc, "ResourceCopyright", &ResourceCopyright);
    XmlReadString(doc, "ResourceTrademarks", &ResourceTrademarks);
    XmlReadString(doc, "ResourcePrivateBuild", &ResourcePrivateBuild);
    XmlReadString(doc, "ResourceSpecialBuild", &ResourceSpecialBuild);
    XmlReadDword(doc, "StampResources", &StampResources);
    XmlReadStringList(doc, &VersionsInBuild, "VersionsInBuild", "VersionName");

    // Vars is looked up among all children like every other field, so a
    // file that puts it before VersionsInBuild loses no constant.
    Vars.clear();
    // Keeps the parent and the current element but sets the child position back to zero. The
    // search for Vars goes forward from the current child, which after the reads above may already
    // lie past it.
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    if (doc.FindChildElement("Vars") && doc.EnterElement()) {
        // Finding a BCVar makes it the current child, and CBCVar::ReadXml takes the current child
        // before it searches, so it reads that same element. The next search goes on after it:
        // three BCVar children give three passes and three constants in file order.
        while (doc.FindChildElement("BCVar")) {
            auto v = std::make_unique<CBCVar>();
            if (v->ReadXml(doc)) Vars.push_back(std::move(v));
        }
        doc.LeaveElement();
    }
    doc.LeaveElement();
    return true;
}

void CBuildConfig::Serialize(CArchive& ar) {
    // Vars owns its constants, so this destroys them, and pointers to them from before a load are
    // no longer valid. When saving, both lists must stay untouched.
    if (ar.IsLoading()) {
        VersionsInBuild.clear();
        Vars.clear();
    }
    ar.Version();
    ar.Text(Name);
    ar.Text(PreBuildProg);
    ar.Text(PreBuildCmdLine);
    ar.Byte(PreBuildWait);
    ar.Text(PostBuildProg);
    ar.Text(PostBuildCmdLine);
    ar.Byte(PostBuildWait);
    ar.Text(Filename);
    ar.Text(OutputFolder);
    ar.Dword(EncryptArchiveData);
    ar.Text(CodeSignLocation);
    ar.Text(CodeSignSPCFile);
    ar.Text(CodeSignPVKFile);
    ar.Text(CodeSignTimeStampURL);
    ar.Text(CodeSignDescription);
    ar.Text(CodeSignDescriptionURL);
    ar.Dword(CodeSignSetups);
    ar.Dword(CodeSigningTool);
    ar.Text(Arguments);
    ar.Dword(UseCustomIcon);
    ar.Text(CustomIconFile);
    // From here the order differs from the XML one: StampResources comes before the resource
    // texts, and those run alphabetically by field name. The archive is read by position, so
    // swapping the first two texts would put the company name of an existing file into
    // ResourceCopyright.
    ar.Dword(StampResources);
    ar.Text(ResourceCompanyName);
    ar.Text(ResourceCopyright);
    ar.Text(ResourceFileDescription);
    ar.Text(ResourceFileVersion);
    ar.Text(ResourceInternalName);
    ar.Text(ResourcePrivateBuild);
    ar.Text(ResourceProductName);
    ar.Text(ResourceProductVersion);
    ar.Text(ResourceSpecialBuild);
    ar.Text(ResourceTrademarks);
    ar.StringList(VersionsInBuild);
    ar.ObjectList(Vars);
}
