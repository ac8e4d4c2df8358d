// Writes a project for the project-reading benchmark: a new project (its
// default screens and configuration) grown to the given numbers of file
// entries, screens before patching and build configurations, saved through
// the document as the design environment would save it.
//
//   qv-projectbench-project OUT [--files N] [--screens N] [--configs N]
//
// The file entries name files that need not exist (the benchmark reads and
// writes the project only): N entries spread over the new project's
// versions, 100 to a folder. The screens are copies of the default ones,
// the configurations copies of the first.

#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "project/SetupFileData.h"
#include "document/DesignDoc.h"
#include "screens/ScreenListXml.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: qv-projectbench-project OUT [--files N] [--screens N] [--configs N]\n", stderr);
    return 64;
}

std::unique_ptr<CSetupFileData> Entry(size_t index) {
    char folder[32], name[32];
    std::snprintf(folder, sizeof folder, "bin%04zu", index / 100);
    std::snprintf(name, sizeof name, "file%06zu.dll", index);
    auto e = std::make_unique<CSetupFileData>();
    e->FileName = name;
    e->Source = std::string("#PROJECTFILEDIR#\\#VERSIONTABNAME#\\") + folder;
    e->FullName = e->Source + "\\" + name;
    e->Ext = "dll";
    e->Dest = std::string("%AppFolder%\\") + folder;
    e->RTSource = "Archive";
    e->Desc = "Benchmark file " + std::to_string(index);
    e->Size = 4096 + index;
    return e;
}

// Copies of the screens before patching until there are `want` of them,
// made through their XML form.
bool GrowScreens(CDesignDoc& doc, size_t want) {
    if (doc.BeforeScreens.empty()) return want == 0;
    CXmlDocument x;
    if (!x.SetDocument("<Bench></Bench>") || !x.FindElement("Bench") ||
        !XmlWriteObjectList(x, &doc.BeforeScreens, "Screens"))
        return false;
    while (doc.BeforeScreens.size() < want) {
        x.SetPosition(0, 0, 0);
        if (!x.FindElement("Bench")) return false;
        CKLNScreenList more;
        if (!XmlReadScreens(x, &more, "Screens") || more.empty()) return false;
        for (auto& s : more)
            if (doc.BeforeScreens.size() < want) doc.BeforeScreens.push_back(std::move(s));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    size_t files = 0, screens = 0, configs = 0;
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage();
        const std::string option = argv[i];
        const size_t n = std::strtoull(argv[i + 1], nullptr, 10);
        if (option == "--files") files = n;
        else if (option == "--screens") screens = n;
        else if (option == "--configs") configs = n;
        else return Usage();
    }

    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    const std::string host = std::filesystem::absolute(argv[1]).string();
    const std::string path = qv::platform::HostToWinPath(host);

    CDesignDoc doc;
    doc.SetUnattendedBuild(true);
    doc.OnNewDocument();
    doc.SetPathName(path);
    if (doc.Versions.empty()) doc.AddVersion("1.0");
    for (size_t i = 0; i < files; ++i)
        doc.Versions[i % doc.Versions.size()]->Files.push_back(Entry(i));
    if (!GrowScreens(doc, screens)) {
        std::fputs("qv-projectbench-project: cannot copy the default screens\n", stderr);
        return 1;
    }
    const CBuildConfig* first = doc.BuildConfigs.Configs.empty() ? nullptr : doc.BuildConfigs.Configs.front().get();
    for (size_t i = doc.BuildConfigs.Configs.size(); i < configs; ++i)
        doc.BuildConfigs.AddConfig("Config " + std::to_string(i + 1), first);

    if (!doc.DoSave(path, true)) {
        std::fprintf(stderr, "qv-projectbench-project: cannot save %s\n", host.c_str());
        return 1;
    }
    std::printf("files=%zu screens=%zu configs=%zu\n", files, doc.BeforeScreens.size(),
                doc.BuildConfigs.Configs.size());
    return 0;
}
