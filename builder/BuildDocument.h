#pragma once
// What the build driver asks of the open project. The document provides
// it (through a thin adapter here, since the document library sits below
// the builder); tests give their own.

#include "project/PatchVersion.h"

#include <atomic>
#include <cstdint>
#include <string>

class CActionPluginList;
class CArchive;
class CBuildConfig;
class CBuildConfigList;
class CDesignTimeConstants;
class CSetupFileData;
class PreferencesData;

class IBuildDocument {
public:
    virtual ~IBuildDocument() = default;

    // Path of the project file (Windows form); empty for a project never
    // saved.
    virtual std::string GetPathName() const = 0;
    // The user's preferences (TempFilesFolder, AutoSaveEnabled,
    // VersionOrder, BuildLogMode, BuildLogAltFolder are read).
    virtual const PreferencesData& GetPreferences() const = 0;
    // Every build configuration of the project.
    virtual CBuildConfigList& GetBuildConfigurations() = 0;
    // Writes an autosave copy of the project (never the project file); the
    // entries' text may be made through inRanges.
    virtual void WriteAutoSaveCopy(const CPatchVersion::ForEachRange& inRanges) = 0;
    // Applies the project theme to the screens without asking for a theme
    // folder.
    virtual void ApplyProjectTheme() = 0;
    // The text expanded by the configuration's design-time constants: the
    // document's list is filled from this configuration first.
    virtual std::string ExpandDesignTimeConstants(const CBuildConfig& config, const std::string& text) = 0;
    // Non-zero while a build runs; Stop Build and the unattended road's
    // signal handler clear it. Lock-free, so a signal handler may store 0.
    virtual std::atomic<int32_t>& BuildingFlag() = 0;

    // ---- Primer files, plugins, fonts and images.
    // The action plugins found in the plugins folder; nullptr: none.
    virtual const CActionPluginList* GetActionPlugins() const { return nullptr; }
    // A screen picture resolved against the project theme (keep: the screen
    // keeps its own look); without themes the name as given.
    virtual std::string ResolveThemeFile(const std::string& name, bool keep) const {
        (void)keep;
        return name;
    }

    // ---- Build copy and checks.
    // Writes the document's whole snapshot (the undo form) into the archive.
    virtual void SerializeSnapshot(CArchive& ar) = 0;
    // Called once the snapshot is written: a document that is never shown
    // or saved again (an unattended build) may free its file entries.
    virtual void ReleaseFileEntries() {}
    // Fills target with the design-time constants of the configuration.
    virtual void BuildDesignTimeConstants(const CBuildConfig& config, CDesignTimeConstants& target) = 0;
    // Reads the entry's file into its size, attributes, times and version
    // numbers (#VERSIONTABNAME# is versionName); false, the entry
    // unchanged, when the file is missing.
    virtual bool RefreshFileEntry(CSetupFileData& entry, const std::string& versionName) = 0;
    // Between these the entries of that version are refreshed in a row:
    // what they share may be made once.
    virtual void BeginFileRefresh(const std::string& versionName) { (void)versionName; }
    virtual void EndFileRefresh() {}
    // What ReadFileEntry read of an entry's file, for TakeFileEntryRead.
    struct FileEntryRead {
        bool found = false;
        uint64_t size = 0;
        uint8_t attrib = 0, useTrueVer = 0;
        uint32_t words[9] = {};  // times created, accessed, modified; product and file version; file date
    };
    // RefreshFileEntry in two halves, for entries read on the build's
    // workers: between BeginFileRefresh and EndFileRefresh of the entry's
    // version, ReadFileEntry may run on any thread beside other calls of it
    // (it changes nothing but read), while nobody changes the entry; false
    // when it cannot read that entry so (RefreshFileEntry it then).
    // TakeFileEntryRead, on the build's thread, makes the entry what
    // RefreshFileEntry would have made it and answers the same.
    virtual bool ReadFileEntry(const CSetupFileData& entry, FileEntryRead& read) const {
        (void)entry;
        (void)read;
        return false;
    }
    virtual bool TakeFileEntryRead(CSetupFileData& entry, const FileEntryRead& read) {
        (void)entry;
        return read.found;
    }
    // The project's privilege level, which the snapshot's items lack.
    virtual int32_t GetUserPrivilegeLevel() const = 0;
};
