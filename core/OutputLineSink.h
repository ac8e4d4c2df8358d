#pragma once
// A window that shows lines of text one under the other, as the Output pane
// does. The document host hands one out; the builder and the report write
// to it. Lines carry no line end.

#include <string>

class IOutputLineSink {
public:
    virtual ~IOutputLineSink() = default;
    virtual void AppendLine(const std::string& line) = 0;
    // Replaces the last line (appends when there is none).
    virtual void ReplaceLastLine(const std::string& line) = 0;
};
