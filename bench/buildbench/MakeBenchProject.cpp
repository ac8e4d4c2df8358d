// Writes the whole-build benchmark's product and project: three versions
// (1.0, 1.1, 2.0) of a product made of the listed real files with seeded
// edits, and a project beside them written through the document as the
// design environment would save it.
//
//   qv-buildbench-project ROOT LIST [SEED]
//   qv-buildbench-project --versions ROOT KEY
//   qv-buildbench-project --large ROOT MIB FILES [SEED]
//   qv-buildbench-project --small ROOT FILES PERCENT [SEED]
//   qv-buildbench-project --tiny ROOT FILES CONTENT [SEED]
//
// LIST holds one host path a line. ROOT/<version>/ receives the files,
// ROOT/Bench.qv2 the project; its "Release" configuration writes
// ROOT/Output/BenchPatch.exe and its diff cache lies in ROOT/Cache. Each
// file falls into one class by the seed: unchanged in every version,
// changed (in 1.1, in 2.0 or in both), new in 1.1, new in 2.0, or gone in
// 2.0. The first file is the key file and changes in every version. The
// same list and seed give the same bytes.
//
// With --versions the product is ready: every sub-folder of ROOT is a
// version (oldest first by name, the last the newest), holding its files in
// any depth of folders; KEY is the key file's path inside a version folder.
//
// With --large the product is made here, with nothing read from outside: two
// releases (1.0, 2.0) of a program folder whose size sits in one library
// of MIB MiB beside FILES small files (4 KiB to 1.5 MiB), all of generated
// machine-code-like content (see MachineLike), the large
// library changed in 2.0 by a few hundred scattered edits, the small files
// falling into the classes above; the project is then the one --versions
// writes, the first small file its key file.
//
// With --small the product is FILES small files (1 to 16 KiB of generated
// machine-code-like content) in three levels of folders, in two releases
// (1.0, 2.0): PERCENT of them (seeded) changed in 2.0 by a few bytes
// overwritten in place, the rest the same; the first file is the key file
// and always changes.
//
// With --tiny the product is FILES tiny files (100 B to 2 KiB) in 200
// folders, in two releases (1.0, 2.0), as a product made mostly of scripts
// is: in 2.0 half of them (seeded) changed by a few bytes, a tenth removed
// and FILES / 10 new ones added. CONTENT is "bytes" (words of arbitrary
// bytes drawn from a vocabulary) or "text" (words of letters with spaces
// and line breaks, which deflate compresses faster); the first file is the
// key file and always changes.

#include "examples/VersionFileEntry.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "project/SetupFileData.h"
#include "document/DesignDoc.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kVersions[] = {"1.0", "1.1", "2.0"};

// splitmix64: the same sequence on every machine and library.
class CSeeded {
public:
    explicit CSeeded(uint64_t seed) : m_state(seed) {}
    uint64_t Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    uint64_t Below(uint64_t n) { return n == 0 ? 0 : Next() % n; }

private:
    uint64_t m_state;
};

enum class Kind { Unchanged, Changed, NewIn11, NewIn20, GoneIn20 };

struct Plan {
    Kind kind = Kind::Unchanged;
    bool editIn11 = false;  // Changed: 1.1 differs from 1.0
    bool editIn20 = false;  // Changed, NewIn11: 2.0 differs from 1.1
};

Plan PlanFile(size_t index, CSeeded& rng) {
    Plan p;
    const uint64_t r = rng.Below(100);
    if (index == 0) {
        p.kind = Kind::Changed;
        p.editIn11 = p.editIn20 = true;
        return p;
    }
    if (r < 5) {
        p.kind = Kind::GoneIn20;
    } else if (r < 12) {
        p.kind = Kind::NewIn20;
    } else if (r < 16) {
        p.kind = Kind::NewIn11;
        p.editIn20 = rng.Below(2) == 0;
    } else if (r < 55) {
        p.kind = Kind::Unchanged;
    } else {
        p.kind = Kind::Changed;
        const uint64_t w = rng.Below(3);
        p.editIn11 = w != 1;
        p.editIn20 = w != 0;
    }
    return p;
}

// A few scattered edits, as a rebuild of a binary makes them: spans
// overwritten, inserted or deleted.
void Edit(std::vector<char>& data, CSeeded& rng) {
    const uint64_t edits = 1 + rng.Below(12);
    for (uint64_t e = 0; e < edits; ++e) {
        const size_t at = static_cast<size_t>(rng.Below(data.size() + 1));
        const size_t len = static_cast<size_t>(1 + rng.Below(256));
        switch (rng.Below(3)) {
        case 0:
            for (size_t i = at; i < data.size() && i < at + len; ++i) data[i] = static_cast<char>(rng.Next());
            break;
        case 1: {
            std::vector<char> span(len);
            for (char& c : span) c = static_cast<char>(rng.Next());
            data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), span.begin(), span.end());
            break;
        }
        default:
            data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), at + len)));
            break;
        }
    }
    if (data.empty()) data.push_back('\0');
}

bool ReadAll(const std::string& path, std::vector<char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteAll(const fs::path& path, const std::vector<char>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// Content that deflate and the diff engine treat about as they treat a
// compiled library: instructions of a skewed set of opcodes with their
// operand bytes, call targets that do not repeat, function prologues and
// epilogues with padding, and short runs repeated from the code nearby.
std::vector<char> MachineLike(size_t size, CSeeded& rng) {
    static const uint8_t kOps[] = {0x89, 0x8b, 0x8d, 0xe8, 0x83, 0x85, 0x0f, 0x74, 0x75, 0xeb,
                                   0x31, 0x39, 0x3b, 0xc7, 0xff, 0x41, 0x44, 0x4c, 0x01, 0x29};
    static const int kWeights[] = {40, 38, 20, 15, 14, 8, 10, 7, 7, 5, 5, 4, 4, 6, 5, 5, 3, 3, 2, 2};
    static const uint8_t kModrm[] = {0x45, 0x44, 0x47, 0x5d, 0x7d, 0xc7, 0xc0, 0xf8, 0x05, 0x24, 0x4c, 0x54, 0x84, 0x85};
    int total = 0;
    for (int w : kWeights) total += w;
    std::vector<char> out;
    out.reserve(size + 64);
    auto put = [&](std::initializer_list<int> bytes) {
        for (int b : bytes) out.push_back(static_cast<char>(b));
    };
    while (out.size() < size) {
        const uint64_t x = rng.Below(1000);
        if (x >= 800 && out.size() > 40000) {
            const size_t from = out.size() - static_cast<size_t>(100 + rng.Below(31900));
            const size_t len = static_cast<size_t>(4 + rng.Below(20));
            for (size_t i = 0; i < len; ++i) out.push_back(out[from + i]);
        } else if (x < 20) {
            put({0x55, 0x48, 0x89, 0xe5, 0x41, 0x57, 0x41, 0x56, 0x53, 0x48, 0x83, 0xec});
            put({static_cast<int>(0x18 + 0x10 * rng.Below(4))});
        } else if (x < 30) {
            put({0x48, 0x83, 0xc4, static_cast<int>(0x18 + 0x10 * rng.Below(3)), 0x5b, 0x41, 0x5e, 0x41, 0x5f, 0x5d, 0xc3});
            for (uint64_t i = rng.Below(16); i > 0; --i) out.push_back(static_cast<char>(0xcc));
        } else {
            if (rng.Below(2)) out.push_back(0x48);
            int pick = static_cast<int>(rng.Below(static_cast<uint64_t>(total)));
            size_t op = 0;
            while (pick >= kWeights[op]) pick -= kWeights[op++];
            out.push_back(static_cast<char>(kOps[op]));
            if (kOps[op] == 0xe8) {
                const uint64_t target = rng.Next();
                for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(target >> (8 * i)));
                continue;
            }
            out.push_back(static_cast<char>(kModrm[rng.Below(sizeof kModrm)]));
            const uint64_t y = rng.Below(10);
            if (y < 5) {
                out.push_back(static_cast<char>(8 * rng.Below(16)));
            } else if (y < 6) {
                const uint64_t imm = rng.Next();
                put({static_cast<int>(imm & 0xff), static_cast<int>((imm >> 8) & 0xff), 0, 0});
            }
        }
    }
    out.resize(size);
    return out;
}

} // namespace

// The project over ready version folders.
int ReadyVersions(const fs::path& root, const std::string& key) {
    std::vector<std::string> versions;
    for (const auto& e : fs::directory_iterator(root))
        if (e.is_directory() && e.path().filename() != "Output" && e.path().filename() != "Cache")
            versions.push_back(e.path().filename().string());
    std::sort(versions.begin(), versions.end());
    if (versions.size() < 2) {
        std::fprintf(stderr, "qv-buildbench-project: fewer than two version folders in %s\n", root.c_str());
        return 1;
    }
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    const std::string path = qv::platform::HostToWinPath((root / "Bench.qv2").string());
    CDesignDoc doc;
    doc.SetUnattendedBuild(true);
    doc.OnNewDocument();
    doc.SetPathName(path);
    while (!doc.Versions.empty()) doc.RemoveVersion(doc.Versions.front()->VersionName);
    for (auto& config : doc.BuildConfigs.Configs) config->VersionsInBuild.clear();
    std::string counts;
    bool keyFound = false;
    for (const auto& v : versions) {
        CPatchVersion* version = doc.AddVersion(v);
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(root / v))
            if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root / v).string());
        std::sort(files.begin(), files.end());
        for (const auto& rel : files) {
            const fs::path relPath(rel);
            std::string folder = relPath.parent_path().string();
            std::replace(folder.begin(), folder.end(), '/', '\\');
            auto entry = VersionFileEntry(doc, v, relPath.filename().string(), rel == key);
            keyFound |= rel == key;
            if (!folder.empty()) {
                entry->Source += "\\" + folder;
                entry->FullName = entry->Source + "\\" + entry->FileName;
                // Installed into the same folder below the application's.
                entry->Dest += "\\" + folder;
            }
            version->Files.push_back(std::move(entry));
        }
        counts += (counts.empty() ? "" : " ") + v + "=" + std::to_string(files.size());
    }
    if (!keyFound) {
        std::fprintf(stderr, "qv-buildbench-project: no key file %s in any version\n", key.c_str());
        return 1;
    }
    doc.ProjectData.DeleteLegacyFiles = 1;
    doc.ProjectData.ProjFileDesc = "Benchmark Product";
    doc.ProjectData.ProjFileCompany = "Benchmark Company";
    doc.ProjectData.CacheDiffFiles = 1;
    doc.ProjectData.CacheCompFileSizes = 1;
    doc.ProjectData.CacheFolder = qv::platform::HostToWinPath((root / "Cache").string());
    CBuildConfig* release = doc.BuildConfigs.Configs.empty() ? doc.BuildConfigs.AddConfig("Release")
                                                             : doc.BuildConfigs.Configs.front().get();
    release->Name = "Release";
    release->OutputFolder = "#PROJECTFILEDIR#\\Output";
    release->Filename = "BenchPatch.exe";
    release->VersionsInBuild = versions;
    doc.SelectedBuildConfig = "Release";
    if (!doc.DoSave(path, true)) {
        std::fprintf(stderr, "qv-buildbench-project: cannot save %s\n", (root / "Bench.qv2").c_str());
        return 1;
    }
    std::printf("files: %s\n", counts.c_str());
    return 0;
}

// The --large product: ROOT/1.0 and ROOT/2.0, then the project.
int LargeProduct(const fs::path& root, uint64_t mib, size_t files, uint64_t seed) {
    std::error_code ec;
    fs::create_directories(root / "1.0", ec);
    fs::create_directories(root / "2.0", ec);
    CSeeded rng(seed);
    {
        std::vector<char> lib = MachineLike(static_cast<size_t>(mib << 20), rng);
        if (!WriteAll(root / "1.0" / "libbig.so", lib)) return 1;
        const uint64_t edits = 200 + rng.Below(200);
        for (uint64_t e = 0; e < edits / 8; ++e) Edit(lib, rng);
        if (!WriteAll(root / "2.0" / "libbig.so", lib)) return 1;
    }
    for (size_t i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "part%03zu.bin", i);
        const size_t size = static_cast<size_t>(4096 + rng.Below(1536u << 10));
        std::vector<char> data = MachineLike(size, rng);
        Plan p = PlanFile(i, rng);
        // Two releases: a file changes between them, is new or is gone.
        const bool in10 = p.kind != Kind::NewIn20 && p.kind != Kind::NewIn11;
        const bool in20 = p.kind != Kind::GoneIn20;
        if (in10 && !WriteAll(root / "1.0" / name, data)) return 1;
        if (p.kind == Kind::Changed) Edit(data, rng);
        if (in20 && !WriteAll(root / "2.0" / name, data)) return 1;
    }
    return ReadyVersions(root, "part000.bin");
}

// The --small product: ROOT/1.0 and ROOT/2.0, then the project.
int SmallProduct(const fs::path& root, size_t files, unsigned percent, uint64_t seed) {
    CSeeded rng(seed);
    std::string key;
    for (size_t i = 0; i < files; ++i) {
        // 40 files a folder, 10 x 10 x 5 folders before the names repeat.
        const size_t folder = i / 40;
        char rel[64];
        std::snprintf(rel, sizeof rel, "a%02zu/b%02zu/c%02zu/f%06zu.bin", folder % 10, (folder / 10) % 10,
                      folder / 100, i);
        if (i == 0) key = rel;
        const size_t size = static_cast<size_t>(1024 + rng.Below(15u << 10));
        std::vector<char> data = MachineLike(size, rng);
        std::error_code ec;
        for (const char* v : {"1.0", "2.0"}) fs::create_directories((root / v / rel).parent_path(), ec);
        if (!WriteAll(root / "1.0" / rel, data)) return 1;
        if (i == 0 || rng.Below(100) < percent) {
            for (uint64_t e = 1 + rng.Below(4); e > 0; --e) {
                char& c = data[static_cast<size_t>(rng.Below(data.size()))];
                c = static_cast<char>(c ^ static_cast<char>(1 + rng.Below(255)));
            }
        }
        if (!WriteAll(root / "2.0" / rel, data)) return 1;
    }
    return ReadyVersions(root, key);
}

// Tiny-file content: words drawn from a seeded vocabulary of 512, either
// of arbitrary bytes or of lower-case letters between spaces and line
// breaks.
class CWords {
public:
    CWords(bool text, CSeeded& rng) : m_text(text) {
        for (auto& w : m_words) {
            const size_t len = static_cast<size_t>(2 + rng.Below(9));
            for (size_t i = 0; i < len; ++i)
                w.push_back(text ? static_cast<char>('a' + rng.Below(26)) : static_cast<char>(rng.Next()));
        }
    }
    std::vector<char> Make(size_t size, CSeeded& rng) const {
        std::vector<char> out;
        out.reserve(size + 16);
        while (out.size() < size) {
            // A skewed pick: the first words come far more often.
            const size_t pick = static_cast<size_t>(rng.Below(rng.Below(m_words.size()) + 1));
            out.insert(out.end(), m_words[pick].begin(), m_words[pick].end());
            if (m_text) out.push_back(rng.Below(10) == 0 ? '\n' : ' ');
        }
        out.resize(size);
        return out;
    }
    bool Text() const { return m_text; }

private:
    bool m_text;
    std::vector<std::string> m_words = std::vector<std::string>(512);
};

// The --tiny product: ROOT/1.0 and ROOT/2.0, then the project.
int TinyProduct(const fs::path& root, size_t files, const std::string& content, uint64_t seed) {
    if (content != "bytes" && content != "text") {
        std::fprintf(stderr, "qv-buildbench-project: --tiny CONTENT is bytes or text, not %s\n", content.c_str());
        return 64;
    }
    CSeeded rng(seed);
    const CWords words(content == "text", rng);
    const char* const ext = words.Text() ? "txt" : "dat";
    std::error_code ec;
    for (size_t f = 0; f < 200; ++f) {
        char dir[32];
        std::snprintf(dir, sizeof dir, "d%02zu/s%03zu", f / 20, f);
        for (const char* v : {"1.0", "2.0"}) fs::create_directories(root / v / dir, ec);
    }
    auto relOf = [&](size_t i) {
        char rel[64];
        const size_t folder = i % 200;
        std::snprintf(rel, sizeof rel, "d%02zu/s%03zu/t%06zu.%s", folder / 20, folder, i, ext);
        return std::string(rel);
    };
    auto change = [&](std::vector<char>& data) {
        for (uint64_t e = 1 + rng.Below(4); e > 0; --e) {
            char& c = data[static_cast<size_t>(rng.Below(data.size()))];
            c = words.Text() ? static_cast<char>('a' + rng.Below(26)) : static_cast<char>(c ^ static_cast<char>(1 + rng.Below(255)));
        }
    };
    for (size_t i = 0; i < files; ++i) {
        const std::string rel = relOf(i);
        std::vector<char> data = words.Make(static_cast<size_t>(100 + rng.Below(1949)), rng);
        if (!WriteAll(root / "1.0" / rel, data)) return 1;
        const uint64_t r = rng.Below(10);
        if (i != 0 && r == 0) continue;  // removed in 2.0
        if (i == 0 || r >= 5) change(data);
        if (!WriteAll(root / "2.0" / rel, data)) return 1;
    }
    for (size_t i = files; i < files + files / 10; ++i)
        if (!WriteAll(root / "2.0" / relOf(i), words.Make(static_cast<size_t>(100 + rng.Below(1949)), rng)))
            return 1;
    return ReadyVersions(root, relOf(0));
}

int main(int argc, char** argv) {
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--tiny")
        return TinyProduct(fs::absolute(argv[2]), std::stoul(argv[3]), argv[4], argc == 6 ? std::stoull(argv[5]) : 25);
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--small")
        return SmallProduct(fs::absolute(argv[2]), std::stoul(argv[3]), static_cast<unsigned>(std::stoul(argv[4])),
                            argc == 6 ? std::stoull(argv[5]) : 25);
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--large")
        return LargeProduct(fs::absolute(argv[2]), std::stoull(argv[3]), std::stoul(argv[4]),
                            argc == 6 ? std::stoull(argv[5]) : 25);
    if (argc == 4 && std::string(argv[1]) == "--versions") return ReadyVersions(fs::absolute(argv[2]), argv[3]);
    if (argc < 3 || argc > 4) {
        std::fputs("usage: qv-buildbench-project ROOT LIST [SEED]\n", stderr);
        return 64;
    }
    const fs::path root = fs::absolute(argv[1]);
    const uint64_t seed = argc == 4 ? std::stoull(argv[3]) : 25;

    std::vector<std::string> sources;
    {
        std::ifstream list(argv[2]);
        for (std::string line; std::getline(list, line);)
            if (!line.empty()) sources.push_back(line);
    }
    if (sources.empty()) {
        std::fprintf(stderr, "qv-buildbench-project: no files in %s\n", argv[2]);
        return 1;
    }

    // The three versions' files: names[v] lists what version v holds.
    std::vector<std::string> names[3];
    std::error_code ec;
    for (const char* v : kVersions) fs::create_directories(root / v, ec);
    CSeeded rng(seed);
    for (size_t i = 0; i < sources.size(); ++i) {
        std::vector<char> data;
        if (!ReadAll(sources[i], data) || data.empty()) {
            std::fprintf(stderr, "qv-buildbench-project: cannot read %s\n", sources[i].c_str());
            return 1;
        }
        const std::string name = fs::path(sources[i]).filename().string();
        const Plan p = PlanFile(i, rng);
        std::vector<char> forms[3];
        bool present[3] = {true, true, true};
        forms[0] = data;
        forms[1] = data;
        if (p.editIn11) Edit(forms[1], rng);
        forms[2] = forms[1];
        if (p.editIn20) Edit(forms[2], rng);
        if (p.kind == Kind::NewIn11) present[0] = false;
        if (p.kind == Kind::NewIn20) present[0] = present[1] = false;
        if (p.kind == Kind::GoneIn20) present[2] = false;
        for (int v = 0; v < 3; ++v) {
            if (!present[v]) continue;
            if (!WriteAll(root / kVersions[v] / name, forms[v])) {
                std::fprintf(stderr, "qv-buildbench-project: cannot write %s\n", name.c_str());
                return 1;
            }
            names[v].push_back(name);
        }
    }

    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    const std::string path = qv::platform::HostToWinPath((root / "Bench.qv2").string());

    CDesignDoc doc;
    doc.SetUnattendedBuild(true);
    doc.OnNewDocument();
    doc.SetPathName(path);
    while (!doc.Versions.empty()) doc.RemoveVersion(doc.Versions.front()->VersionName);
    for (auto& config : doc.BuildConfigs.Configs) config->VersionsInBuild.clear();

    for (int v = 0; v < 3; ++v) {
        CPatchVersion* version = doc.AddVersion(kVersions[v]);
        for (size_t i = 0; i < names[v].size(); ++i)
            version->Files.push_back(VersionFileEntry(doc, kVersions[v], names[v][i], names[v][i] == names[0].front()));
    }

    doc.ProjectData.DeleteLegacyFiles = 1;
    doc.ProjectData.ProjFileDesc = "Benchmark Product";
    doc.ProjectData.ProjFileCompany = "Benchmark Company";
    doc.ProjectData.CacheDiffFiles = 1;
    doc.ProjectData.CacheCompFileSizes = 1;
    doc.ProjectData.CacheFolder = qv::platform::HostToWinPath((root / "Cache").string());
    CBuildConfig* release = doc.BuildConfigs.Configs.empty() ? doc.BuildConfigs.AddConfig("Release")
                                                             : doc.BuildConfigs.Configs.front().get();
    release->Name = "Release";
    release->OutputFolder = "#PROJECTFILEDIR#\\Output";
    release->Filename = "BenchPatch.exe";
    release->VersionsInBuild = {"1.0", "1.1", "2.0"};
    doc.SelectedBuildConfig = "Release";

    if (!doc.DoSave(path, true)) {
        std::fprintf(stderr, "qv-buildbench-project: cannot save %s\n", (root / "Bench.qv2").c_str());
        return 1;
    }
    std::printf("files: 1.0=%zu 1.1=%zu 2.0=%zu\n", names[0].size(), names[1].size(), names[2].size());
    return 0;
}
