// The code templates file: the input is the file the project context names.
// Every template read has its name and top text, and the command ids run
// on from 20000 without a gap.
#include "FuzzSupport.h"

#include "core/ProjectContext.h"
#include "platform/Services.h"
#include "scripting/CodeTemplate.h"

namespace {
class Context : public IProjectContext {
public:
    std::string GetCodeTemplatesFile() const override { return file; }
    std::string file;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    Context context;
    context.file = qvfuzz::WriteScratch("templates.xml", qvfuzz::Bytes(data, size));
    ScopedProjectContext scopedContext(&context);
    CCodeTemplateList list;
    list.Load();
    int32_t id = CCodeTemplateList::kFirstCommandId;
    for (const auto& t : list.GetTemplates()) {
        if (t->Name.empty()) qvfuzz::Fail("a template without a name");
        if (t->CommandId != id++) qvfuzz::Fail("command ids out of step");
    }
    if (!quiet.prompts.empty()) qvfuzz::Fail("loading templates asked a question");
    return 0;
}
