#pragma once
// Argument text of a command line, split by the Windows rules.

#include <string>
#include <vector>

namespace qv::platform {

// Splits argument text the way the Windows command-line parser does for
// every argument after the program name:
// - arguments are separated by runs of blanks and tabs;
// - a double quote starts or ends a quoted part, in which blanks are kept;
// - 2n backslashes before a double quote give n backslashes, and the quote
//   starts or ends a quoted part; 2n+1 backslashes give n backslashes and a
//   literal quote; backslashes before anything else are literal;
// - inside a quoted part, two quotes in a row give one literal quote and end
//   the quoted part;
// - "" alone gives an empty argument.
std::vector<std::string> SplitCommandLine(const std::string& text);

// The argument as a started program receives it: a whole Windows-form path
// ("C:\x", "C:/x" or "\\server\share\x") on a mapped drive becomes its host
// path; anything else is passed as it is.
std::string MapArgumentToHost(const std::string& argument);

} // namespace qv::platform
