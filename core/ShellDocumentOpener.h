#pragma once
// Hands a document to the program registered for it and explains a failure.

#include <cstdint>
#include <string>

class CShellDocumentOpener {
public:
    CShellDocumentOpener() = default;
    virtual ~CShellDocumentOpener() = default;

    // True when the document was handed to a program. On failure the error
    // text is kept and, with showError, shown through the user prompt as
    // "Failed to open <title>: ..." (title "PDF Document" when empty).
    bool Open(const std::string& path, const std::string& title, bool showError = true);
    const std::string& GetLastErrorText() const { return m_lastError; }

    // The text for a shell-execute result of 32 or less.
    static std::string ErrorTextForShellResult(uint32_t result);

private:
    std::string m_lastError;
};
