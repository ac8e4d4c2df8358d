// The code templates file: the input is the file the project context names.
// Loading asks nothing, and the command ids of the templates read run on
// from 20000 without a gap. (A Name or Top element must be there; its text
// may be empty, so an empty name is no fault.)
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
        if (t->CommandId != id++) qvfuzz::Fail("command ids out of step");
    }
    if (!quiet.prompts.empty()) qvfuzz::Fail("loading templates asked a question");
    return 0;
}
