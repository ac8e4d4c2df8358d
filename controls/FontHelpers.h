#pragma once
// Font helpers shared by the font item, the font dialog and the builder:
// the full name inside a TrueType file, the font names of a rich-text font
// table, and whether a face is an installed TrueType face.

#include <string>
#include <vector>

// The font's full name (the Macintosh Roman English record, name id 4)
// followed by " (TrueType)", or "Unknown" when the file cannot be read,
// has no such record, or is damaged (an offset or length outside the
// file). The name is cut at 255 bytes; bytes above 0x7F become '?'.
std::string GetTrueTypeFontName(const std::string& winPath);
std::string GetTrueTypeFontNameFromBytes(const std::string& bytes);

// Appends the font names of the text's "{\fonttbl" table to names.
void ParseRtfFontTable(std::string rtf, std::vector<std::string>& names);

// True when fontconfig knows a TrueType font whose family is exactly face.
bool IsTrueTypeFace(const std::string& face);
// The families of every TrueType font fontconfig knows, sorted, each once.
std::vector<std::string> ListTrueTypeFaces();
