#pragma once
// Where a long operation sends its progress texts. The Working dialog
// implements it (showing the text and letting pending messages run); tests
// record the texts.

#include <string>

class IProgressText {
public:
    virtual ~IProgressText() = default;
    virtual void SetText(const std::string& text) = 0;
};
