// qv-report: opens a project headless (or makes a new, unsaved one) and
// writes its project report.
//
//   qv-report PROJECT OUT [switches]
//   qv-report --new OUT [switches]
//
// Switches: --files --file-properties --verbose --session-variables
// --screens --actions --languages --resources --build-configurations
// --patch-report, --all for every one; --date SECONDS fixes the report
// date. Paths are host paths. Exit status: 0 written, 1 failed, 64 bad
// usage.

#include "builder/ProjectReportGenerator.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "document/DesignDoc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: qv-report PROJECT|--new OUT [--files] [--file-properties] [--verbose]\n"
               "       [--session-variables] [--screens] [--actions] [--languages] [--resources]\n"
               "       [--build-configurations] [--patch-report] [--all] [--date SECONDS]\n",
               stderr);
    return 64;
}

// Report generator whose clock can be pinned. It inherits the base constructors, so the date is
// set through the fields after construction and before Generate().
class ToolGenerator : public CProjectReportGenerator {
public:
    using CProjectReportGenerator::CProjectReportGenerator;
    // A separate flag marks a pinned date because 0 is itself a valid value: --date 0 must give
    // time 0, not the current time.
    std::time_t CurrentTime() const override { return fixed ? date : CProjectReportGenerator::CurrentTime(); }
    bool fixed = false;
    std::time_t date = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string project = argv[1];
    const std::string out = argv[2];
    ReportOptions o;
    // No switch touches General, so it is on in every run, even with no switches given.
    o.General = 1;
    bool fixed = false;
    std::time_t date = 0;
    struct Switch {
        const char* name;
        // A pointer to member lets one loop set whichever option a row names; a new switch needs
        // only a new row, and --all then covers it too.
        int32_t ReportOptions::*field;
    };
    const Switch switches[] = {
        {"--files", &ReportOptions::Files},
        {"--file-properties", &ReportOptions::FileProperties},
        {"--verbose", &ReportOptions::VerboseFileProperties},
        {"--session-variables", &ReportOptions::SessionVariables},
        {"--screens", &ReportOptions::Screens},
        {"--actions", &ReportOptions::Actions},
        {"--languages", &ReportOptions::Languages},
        {"--resources", &ReportOptions::Resources},
        {"--build-configurations", &ReportOptions::BuildConfigurations},
        {"--patch-report", &ReportOptions::PatchReport},
    };
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        bool known = false;
        // There is no break, because --all has to match on every row and set every field.
        for (const Switch& s : switches)
            if (a == s.name || a == "--all") {
                o.*s.field = 1;
                known = true;
            }
        // A trailing --date with no value fails this test, stays unknown and ends in the usage
        // message.
        if (a == "--date" && i + 1 < argc) {
            char* end = nullptr;
            date = static_cast<std::time_t>(std::strtoll(argv[++i], &end, 10));
            // The whole argument must be a number: 86400 is taken, while 12x stops at the x and
            // exits with 64.
            if (!end || *end) return Usage();
            fixed = known = true;
        }
        // Bad arguments end the run here, before any services or document exist.
        if (!known) return Usage();
    }

    // Declaration order matters: locals are destroyed in reverse, so the document goes first, then
    // the services scope, then the console it points to.
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    CDesignDoc doc;
    doc.SetUnattendedBuild(true);
    if (project == "--new") {
        doc.OnNewDocument();
    } else if (!doc.OnOpenDocument(qv::platform::HostToWinPath(project))) {
        std::fprintf(stderr, "qv-report: cannot open %s\n", project.c_str());
        return 1;
    }
    ToolGenerator generator(doc);
    generator.fixed = fixed;
    generator.date = date;
    // The generator takes a Windows-style path, so the host path is converted, as for the project.
    generator.ReportPath = qv::platform::HostToWinPath(out);
    generator.Options = o;
    if (!generator.Generate()) {
        std::fprintf(stderr, "qv-report: the report was not written\n");
        return 1;
    }
    return 0;
}
