/*
 * Checks how file paths become the references a script uses and how a filter chooses among them. A
 * primer path with a folder part keeps only its file name, placed under %TempLaunchFolder%.
 * PrimerFileReferences does this for a whole list, and FilterReferenceCandidates then matches the
 * patterns and sorts what is left.
 */
#include "scripting/FileReferenceCandidates.h"

#include <gtest/gtest.h>

namespace {

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : "|") + x;
    return s;
}

TEST(FileReferenceCandidatesTest, PrimerFilesAsThePatchFindsThem) {
    // A trailing backslash is ignored when the name is taken, and a path without any backslash
    // comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Tools\\helper.dll", "%TempLaunchFolder%\\helper.dll"},
        {"%SrcFolder%\\sub\\x.exe\\", "%TempLaunchFolder%\\x.exe"},
        {"\\lead.txt", "%TempLaunchFolder%\\lead.txt"},
        {"bare.dat", "bare.dat"},
    };
    for (const auto& [path, reference] : cases) EXPECT_EQ(PrimerFileReference(path), reference) << path;
    // All trailing backslashes give way to a single one; an empty folder still gets it.
    EXPECT_EQ(DestinationReference("%AppFolder%\\bin\\\\", "a.exe"), "%AppFolder%\\bin\\a.exe");
    EXPECT_EQ(DestinationReference("", "a.exe"), "\\a.exe");
}

TEST(FileReferenceCandidatesTest, FilterPatternsOnTheFileName) {
    const std::vector<std::string> versionFiles = {"%AppFolder%\\setup.exe", "%AppFolder%\\lib\\core.DLL",
                                                   "%AppFolder%\\readme.txt", "%AppFolder%\\Notes",
                                                   "%AppFolder%\\b.exe\\inner.txt"};
    // Patterns see only the last path part, so *.exe does not list b.exe\inner.txt. *.* needs a
    // dot and leaves out Notes, and empty patterns match nothing.
    struct Case {
        const char* filter;
        const char* listed;
    } cases[] = {
        {"*.*", "%AppFolder%\\b.exe\\inner.txt|%AppFolder%\\lib\\core.DLL|%AppFolder%\\readme.txt|"
                "%AppFolder%\\setup.exe"},
        {"*.exe|*.dll", "%AppFolder%\\lib\\core.DLL|%AppFolder%\\setup.exe"},
        {"|*.txt||", "%AppFolder%\\b.exe\\inner.txt|%AppFolder%\\readme.txt"},
        {"*", "%AppFolder%\\b.exe\\inner.txt|%AppFolder%\\lib\\core.DLL|%AppFolder%\\Notes|"
              "%AppFolder%\\readme.txt|%AppFolder%\\setup.exe"},
        {"[nr]*", "%AppFolder%\\Notes|%AppFolder%\\readme.txt"},
        {"", ""},
        {"|", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Join(FilterReferenceCandidates(versionFiles, c.filter)), c.listed) << c.filter;
}

TEST(FileReferenceCandidatesTest, PrimerListSortedAndCaseInsensitiveDuplicates) {
    const std::vector<std::string> primers = {"C:\\x\\Zeta.dll", "alpha.txt", "D:\\y\\beta.exe"};
    // Sorting ignores case and uses the whole reference, so "%" puts alpha.txt last.
    EXPECT_EQ(Join(FilterReferenceCandidates(PrimerFileReferences(primers), "*.*")),
              "%TempLaunchFolder%\\beta.exe|%TempLaunchFolder%\\Zeta.dll|alpha.txt");
    EXPECT_TRUE(HasPrimerFile(primers, "c:\\X\\zeta.DLL"));
    EXPECT_FALSE(HasPrimerFile(primers, "C:\\x\\Zeta.dl"));
}

} // namespace
