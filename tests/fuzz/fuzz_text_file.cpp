// Text files: the input is a whole file, read as text and as lines; the
// text is always valid UTF-8 and the lines put back together give it.
#include "FuzzSupport.h"

#include "core/TextEncoding.h"
#include "core/TextFile.h"
#include "core/TextFileLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = qvfuzz::Bytes(data, size);
    TextEncoding found = TextEncoding::Utf8;
    const std::string decoded = DecodeTextBytes(bytes, &found);
    if (!qv::text::IsValidUtf8(decoded)) qvfuzz::Fail("decoded text is not UTF-8");

    const std::string path = qvfuzz::WriteScratch("input.txt", bytes);
    std::string text;
    if (!ReadTextFile(path, text)) qvfuzz::Fail("a small file cannot be read");
    if (text != decoded) qvfuzz::Fail("file and bytes decode differently");

    CTextFileLines lines;
    lines.Load(path);
    std::string joined;
    for (int i = 0; i < lines.GetLineCount(); ++i) {
        if (i) joined += "\r\n";
        joined += lines.GetLine(i);
    }
    if (joined != lines.GetText()) qvfuzz::Fail("lines do not make up the text");
    lines.FindLine("a", 0, false);
    return 0;
}
