// The INI engine: the input is an INI file. Every section and line is
// listed, the first keys read (every read parses the whole file again, so
// a few dozen reach every way a key is found), then one key written and
// one deleted; the file written must read back with the new value.
#include "FuzzSupport.h"

#include "core/IniFile.h"
#include "core/TextEncoding.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = qvfuzz::WriteScratch("input.ini", qvfuzz::Bytes(data, size));
    std::vector<std::string> sections;
    qv::ini::ReadSectionNames(path, sections);
    int budget = 32;
    for (const std::string& section : sections) {
        if (!qv::text::IsValidUtf8(section)) qvfuzz::Fail("section name is not UTF-8");
        std::vector<std::string> lines;
        qv::ini::ReadSectionLines(path, section, lines);
        for (const std::string& line : lines) {
            if (--budget < 0) break;
            std::string key, value;
            SplitKeyValue(line, &key, &value);
            const std::string read = qv::ini::ReadString(path, section, key, "", 4096);
            if (!qv::text::IsValidUtf8(read)) qvfuzz::Fail("value is not UTF-8");
            qv::ini::ReadInt(path, section, key, 0);
        }
    }
    const std::string section = sections.empty() ? "Fuzz" : sections[0];
    if (qv::ini::WriteString(path, section, "qvfuzzkey", "new value") &&
        qv::ini::ReadString(path, section, "qvfuzzkey", "", 256) != "new value")
        qvfuzz::Fail("a written key does not read back");
    qv::ini::DeleteKey(path, section, "qvfuzzkey");
    return 0;
}
