#pragma once
// Texts at the edge of the toolkit's controls: text controls hold "\n" for a
// line break where the data holds CR LF, and file dialogs take their own
// form of the Windows filter texts.

#include <string>

// CR LF (and a lone CR) become "\n".
std::string ToControlLineBreaks(const std::string& text);
// Every "\n" not already after a CR becomes CR LF.
std::string FromControlLineBreaks(const std::string& text);

// "Text files (*.txt)|*.txt|All files (*.*)|*.*||" becomes
// "Text files (*.txt)|*.txt|All files (*.*)|*": the closing "||" goes, and
// a "*.*" pattern becomes "*" (which also matches names without a dot, as
// "*.*" does on Windows). A text without any "|" is one pattern.
std::string FilterToWildcard(const std::string& filter);
