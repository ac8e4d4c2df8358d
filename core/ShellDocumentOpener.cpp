/*
 * Opens a document through the platform's shell service and turns a failed result into readable
 * text. Open checks that the path exists, tries two verbs in turn and keeps the error text in
 * m_lastError, which the optional prompt then shows. Results above 32 count as success; smaller
 * ones go through a fixed message table.
 */
#include "core/ShellDocumentOpener.h"

#include "platform/HostFile.h"
#include "platform/Services.h"

#include <cstdio>
#include <vector>

std::string CShellDocumentOpener::ErrorTextForShellResult(uint32_t result) {
    switch (result) {
    case 0:
    case 8: return "The operating system is out of memory or resources.";
    case 2:
    case 3: return "The specified file was not found.";
    case 5: return "You do not have access permission to open that file.";
    case 11: return "The .exe file is invalid (non-Win32\xC2\xAE .exe or error in .exe image).";
    case 26: return "The document is already in use and is locked by another user.";
    case 27:
    case 31:
        return "Windows cannot find a PDF file viewer on your system.\r\n"
               "You can download Adobe Acrobat Reader for free from:\r\n"
               "https://get.adobe.com/reader/";
    case 28:
    case 29:
    case 30: return "DDE Error";
    default: return "Unknown";
    }
}

bool CShellDocumentOpener::Open(const std::string& path, const std::string& title, bool showError) {
    if (!qv::platform::PathExists(path)) {
        m_lastError = "File not found: " + path;
    } else {
        if (qv::platform::GetServices().ShellOpen(path, "open") > 32) return true;
        // The empty verb is the second attempt, and its result alone decides the message: if
        // "open" gives 31 and this gives 5, the text is about access permission.
        uint32_t r = qv::platform::GetServices().ShellOpen(path, "");
        if (r > 32) return true;
        m_lastError = ErrorTextForShellResult(r);
    }
    if (showError) {
        std::string text = "Failed to open " + (title.empty() ? std::string("PDF Document") : title) + ":\r\n\r\n" +
                           m_lastError;
        qv::platform::ShowPrompt(text, "Error", qv::platform::PromptButtons::Ok, qv::platform::PromptIcon::Warning);
    }
    return false;
}
