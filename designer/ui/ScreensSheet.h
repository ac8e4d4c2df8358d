#pragma once
// The "Screens" sheet: the before-patching, progress and after-patching
// pages over the project's three screen groups.

#include <cstdint>

class CDesignDoc;
class wxWindow;

// Runs the sheet from a start page; the page active at OK, the start page
// after Cancel.
int32_t RunScreensSheet(wxWindow* frame, CDesignDoc& doc, int32_t startPage);
