// Messages files: the input is one language's messages file. A file that
// reads is written out again, and that text must read as the same
// language with no more messages than before.
#include "FuzzSupport.h"

#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "screens/KLNLanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    const std::string path = qvfuzz::WriteScratch("messages.xml", qvfuzz::Bytes(data, size));
    CKLNLanguageFile file;
    if (!ReadMessagesFile(path, &file)) return 0;
    for (const auto& m : file.Messages) FindMessageById(file.Messages, m->ID);
    CXmlDocument out;
    file.WriteXml(out, true);
    CXmlDocument in;
    CKLNLanguageFile again;
    if (!in.SetDocument(out.GetDocument()) || !in.FindElement("KLN70Messages") || !again.ReadXml(in))
        qvfuzz::Fail("a written messages file does not read");
    if (again.Language.Name != file.Language.Name || again.Language.Primary != file.Language.Primary)
        qvfuzz::Fail("a written messages file names another language");
    if (again.Messages.size() > file.Messages.size()) qvfuzz::Fail("a written messages file gained messages");
    return 0;
}
