/*
 * Assembles the Lua source of a project's startup script as plain text. Each fragment builder
 * returns lines ending in CR LF, and the two startup builders join those fragments in a fixed
 * order. The fragments work together through one Lua global, g_InstalledVersion: the locate header
 * sets it to nil, each location method runs only while it is still unset, and the later fragments
 * branch on it. The generator object holds no state of its own, so a result depends on the
 * arguments alone.
 */
#include "scripting/WizardScriptGenerator.h"

#include "screens/ControlTypes.h"

#include <initializer_list>

namespace {

// Starts with two hyphens, so Lua reads the whole rule as a comment line.
const char kRule[] = "--------------------------------------------------------------";
// The Lua global that carries the located version from fragment to fragment. The builders insert
// it from here, so the generated tests and assignments agree on the name.
const char kInstalled[] = "g_InstalledVersion";

// The lines, each followed by CR LF.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* line : lines) {
        // An empty string in the list becomes a blank line, which callers use for spacing.
        out += line;
        out += "\r\n";
    }
    return out;
}

// The title is written as given, so it must bring its own "--" or it would end up as Lua code. The
// result is four lines: rule, title, rule and a blank one.
std::string Section(const char* title) {
    return Lines({kRule, title, kRule, ""});
}

// Each "%s" takes the next value (put in as it is), "%%" is one "%"; any
// other "%" stays.
std::string Fill(const std::string& format, std::initializer_list<std::string> values) {
    std::string out;
    // Moves through the values in the order in which "%s" appears in the format, so a placeholder
    // added in the middle of a template needs its value at the same place in the list.
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' that is the last character has no partner to look at and is copied by the line at
        // the end of the loop.
        if (format[i] == '%' && i + 1 < format.size()) {
            // Session variables are therefore written with doubled signs in a template:
            // "%%AppFolder%%" comes out as "%AppFolder%".
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 's') {
                // A "%s" with no value left vanishes, and surplus values are ignored; neither is
                // reported. Only the format is scanned, so a value such as "%ProductName%" keeps
                // its single percent signs.
                if (next != values.end()) out += *next++;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// The body must end with CR LF so that the closing brackets get a line of their own. It must not
// contain "]]" itself when it is commented out, because Lua ends the block at the first pair it
// meets and would run the rest as code.
std::string Commentable(const std::string& header, const std::string& body, bool commented) {
    std::string out = header;
    if (commented) out += Lines({"-- Remove the following block comment to enable this script", "--[["});
    out += body;
    if (commented) out += Lines({"]]"});
    return out;
}

// A text for the inside of a string literal that may stand in a block
// comment: escaped, and neither "]]" (which would end the comment early)
// nor "[[" (which Lua 5.1 refuses inside one): the second bracket is
// written as its decimal escape, which Lua reads as the same character.
std::string EscapeInComment(const std::string& text) {
    // Escaping comes first, so that the backslashes added below are not escaped a second time.
    const std::string escaped = EscapeLuaString(text);
    std::string out;
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        out += c;
        if ((c == ']' || c == '[') && i + 1 < escaped.size() && escaped[i + 1] == c) {
            out += c == ']' ? "\\93" : "\\91";
            ++i;
        }
    }
    return out;
}

// Adds the quotes only. Text from the wizard has to go through EscapeLuaString before it gets
// here.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Join(std::initializer_list<std::string> fragments) {
    std::string out;
    bool first = true;
    for (const std::string& f : fragments) {
        // Every fragment already ends with CR LF, so this second one shows as a single blank line
        // between two fragments. Nothing follows the last fragment, which is why
        // BuildStartupScript puts its own CR LF before the interface part.
        if (!first) out += "\r\n";
        out += f;
        first = false;
    }
    return out;
}

} // namespace

// In the generated Lua, a user without administrator rights may go on with OK or leave with
// Cancel. A silent run has nobody to ask and exits at once.
std::string WizardScriptGenerator::BuildAdminCheck(bool commented) const {
    const std::string header = Section("-- Check for administrative privileges") +
                               Lines({"-- Make sure that the user has administrative privileges on the system.",
                                      "-- (g_IsUserAdmin is defined in _Global_Functions.lua)"});
    // This text does not pass through Fill, so the percent signs of the session variable stand
    // single here. Moving it into Fill would mean doubling them.
    const std::string body = Lines({
        "if not g_IsUserAdmin() then",
        "\tif not _SilentPatch then",
        "\t\tlocal Title = SessionVar.Expand(\"%WindowTitle%\");",
        "\t\tlocal Message = SessionVar.Expand(Quorvane.GetLocalizedString(\"MSG_SYSREQ_ADMIN\"));",
        "\t\tlocal DlgResult = Dialog.Message(Title, Message, MB_OKCANCEL, MB_ICONEXCLAMATION);",
        "\t\tif DlgResult == IDCANCEL then",
        "\t\t\tApplication.Exit(EXIT_REASON_USER_NOT_ADMIN);",
        "\t\tend",
        "\telse",
        "\t\t-- Since it is a silent patch, fail",
        "\t\tApplication.Exit(EXIT_REASON_USER_NOT_ADMIN);",
        "\tend",
        "end",
    });
    return Commentable(header, body, commented);
}

// Has to come before the location methods. They all begin by testing this global, and setting it
// to nil afterwards would throw away a version already found.
std::string WizardScriptGenerator::BuildLocateHeader() const {
    return Section("-- Locate installed version") +
           Lines({"-- Define a global variable that will indicate the name",
                  "-- of the installed version on the user's system. A nil value",
                  "-- indicates that an installed version has not been found."}) +
           kInstalled + " = nil;\r\n";
}

// Stores the result of the folder check in the shared global and sets %AppFolder% only when that
// check found something, so a miss leaves the next location method free to try.
std::string WizardScriptGenerator::BuildCurrentFolderMethod(bool commented) const {
    const std::string header = Lines({"-- Location method: Current folder",
                                      "-- Check whether the software is installed in the folder",
                                      "-- that the patch was run from."});
    // The five values follow the placeholders from top to bottom: the outer test, the assignment,
    // the folder that is checked, the inner test and the folder that is stored. _SourceFolder goes
    // in without quotes because it is a Lua variable, not a text.
    const std::string body = Fill(Lines({
                                      "if not %s then",
                                      "\t%s = Quorvane.CheckFolderVersion(\"%%AppFolder%%\", %s);",
                                      "\tif %s then",
                                      "\t\tSessionVar.Set(\"%%AppFolder%%\", %s);",
                                      "\tend",
                                      "end",
                                  }),
                                  {kInstalled, kInstalled, "_SourceFolder", kInstalled, "_SourceFolder"});
    return Commentable(header, body, commented);
}

// The three key arguments are Lua expressions, not plain texts. With HKEY_CURRENT_USER as mainKey
// the script reads "local MainKey = HKEY_CURRENT_USER;", whereas a value name has to arrive with
// its quotes, as in "\"InstallFolder\"".
std::string WizardScriptGenerator::BuildRegistryMethod(const std::string& mainKey, const std::string& subKey,
                                                       const std::string& valueName, bool commented) const {
    const std::string header = Lines({"-- Location method: Registry key", "-- Read a folder path from the Registry."});
    // The body is filled in three pieces, each with its own short list of values. The "if" opened
    // here is closed by the "end" in the last piece, so the pieces must stay together and in this
    // order.
    std::string body = Fill(Lines({"if not %s then"}), {kInstalled});
    body += Fill(Lines({
                     "\tlocal MainKey = %s;",
                     "\tlocal SubKey = %s;",
                     "\tlocal ValueName = %s;",
                     "\tlocal FolderPath = Registry.GetValue(MainKey, SubKey, ValueName);",
                 }),
                 {mainKey, subKey, valueName});
    // FolderPath is the Lua local declared in the piece above. It is visible here because both
    // pieces lie inside the same "if" block.
    body += Fill(Lines({
                     "\t%s = Quorvane.CheckFolderVersion(\"%%AppFolder%%\", %s);",
                     "\tif %s then",
                     "\t\tSessionVar.Set(\"%%AppFolder%%\", %s);",
                     "\tend",
                     "end",
                 }),
                 {kInstalled, "FolderPath", kInstalled, "FolderPath"});
    return Commentable(header, body, commented);
}

// targetFile and the folders are Lua expressions as well, so a plain name must come quoted and a
// path with session variables wrapped in SessionVar.Expand.
std::string WizardScriptGenerator::BuildFileSearchMethod(const std::string& targetFile,
                                                         const std::vector<std::string>& folders, bool fixedDrives,
                                                         bool networkDrives, bool commented) const {
    const std::string header = Lines({"-- Location method: File search",
                                      "-- Search the user's system for a file that is known to",
                                      "-- exist in the software's application folder."});
    // The folder list varies in length, so it is built as text first and then inserted as one
    // value. Without folders the script still declares an empty table, which the search call needs
    // as its argument.
    std::string block = Lines({"\tlocal tbFolders = {};"});
    // Lua arrays start at 1, hence the i + 1: two folders become tbFolders[1] and tbFolders[2].
    for (size_t i = 0; i < folders.size(); ++i)
        block += "\ttbFolders[" + std::to_string(i + 1) + "] = " + folders[i] + ";\r\n";
    block += Lines({"\t-- Insert other folders here...", ""});
    // The block already ends with CR LF, so its "%s" stands directly before the CheckFixedDrives
    // line without a break between them. As an inserted value the block is not scanned again, and
    // paths like "%ProgramFilesFolder%" inside it come through unchanged. The two flags become the
    // Lua words true and false.
    const std::string body =
        Fill(Lines({
                 "if not %s then",
                 "\tlocal TargetFileName = %s;",
                 "%s\tlocal CheckFixedDrives = %s;",
                 "\tlocal CheckNetworkDrives = %s;",
                 "",
                 "\t-- (g_FindApplicationOnSystem is defined in _Global_Functions.lua)",
                 "\t%s = g_FindApplicationOnSystem(\"%%AppFolder%%\", TargetFileName, tbFolders, CheckFixedDrives, "
                 "CheckNetworkDrives);",
                 "end",
             }),
             {kInstalled, targetFile, block, fixedDrives ? "true" : "false", networkDrives ? "true" : "false",
              kInstalled});
    return Commentable(header, body, commented);
}

// Unlike the registry and file-search fragments, this one writes the quotes and the
// SessionVar.Expand call itself. Both names must therefore be bare, already escaped texts; passing
// a quoted one would end the Lua string early.
std::string WizardScriptGenerator::BuildEnsureProgramClosed(const std::string& programFile,
                                                            const std::string& displayName, bool commented) const {
    const std::string header = Section("-- Ensure that installed software is not running") +
                               Lines({"-- If we located an out-of-date version, make sure the installed",
                                      "-- software is not running."});
    // The generated test asks only whether a version was located. When the program is still open
    // after g_EnsureProgramIsClosed, the script exits with its own reason code.
    const std::string body = Fill(Lines({
                                      "if %s then",
                                      "\tlocal Filename = SessionVar.Expand(\"%s\");",
                                      "\tlocal ProgramName = SessionVar.Expand(\"%s\");",
                                      "\t-- (g_EnsureProgramIsClosed is defined in _Global_Functions.lua)",
                                      "\tlocal ProgramIsClosed = g_EnsureProgramIsClosed(Filename, ProgramName);",
                                      "\tif not ProgramIsClosed then",
                                      "\t\tApplication.Exit(EXIT_REASON_PROGRAM_IS_OPEN);",
                                      "\tend",
                                      "end",
                                  }),
                                  {kInstalled, programFile, displayName});
    return Commentable(header, body, commented);
}

// Must run before the log fragment, whose text expands %InstalledVersion%. Neither variable is set
// when no version was found.
std::string WizardScriptGenerator::BuildSetSessionVariables() const {
    // Fill runs over the section title too, so a percent sign added to the title would have to be
    // doubled.
    return Fill(Section("-- Set session variables") + Lines({
                    "-- Set session variables that will be used in the log file",
                    "-- and in the user interface.",
                    "if %s then",
                    "\tSessionVar.Set(\"%%InstalledVersion%%\", %s);",
                    "\tSessionVar.Set(\"%%TargetVersion%%\", Quorvane.GetTargetVersion());",
                    "end",
                }),
                {kInstalled, kInstalled});
}

std::string WizardScriptGenerator::BuildLogResult() const {
    // The doubled backslashes leave \t, \r and \n as escapes in the Lua source, and Lua turns them
    // into the real tab and line end when the script runs. Single ones would put a raw line break
    // inside a quoted Lua string, which Lua rejects.
    return Fill(Section("-- Log result") +
                    Lines({
                        "-- Make a log file entry with the result.",
                        "if %s then",
                        "\tlocal LogMsg = SessionVar.Expand(\"Success\\tLocated installed version "
                        "%%InstalledVersion%%: %%AppFolder%%\\r\\n\");",
                        "\tQuorvane.WriteToLogFile(LogMsg);",
                        "else",
                        "\tlocal LogMsg = SessionVar.Expand(\"Error\\tCould not locate software on system\\r\\n\");",
                        "\tQuorvane.WriteToLogFile(LogMsg);",
                        "end",
                    }),
                {kInstalled});
}

// Gives three outcomes: a version equal to the target shows "Software is Current", any other
// located version shows "Ready to Patch", and nil shows "Cannot Locate Software". The comparison
// is for equality only, with no ordering of versions.
std::string WizardScriptGenerator::BuildSelectStartScreen() const {
    return Fill(Section("-- Select start screen") + Lines({
                    "-- Decide which \"Before Patching\" screen to show.",
                    "if %s then",
                    "\tif %s == Quorvane.GetTargetVersion() then",
                    "\t\t-- The target version was found",
                    "\t\tScreen.SetStartScreen(\"Software is Current\");",
                    "\telse",
                    "\t\t-- An out-of-date version was found",
                    "\t\tScreen.SetStartScreen(\"Ready to Patch\");",
                    "\tend",
                    "else",
                    "\t-- No version was found",
                    "\tScreen.SetStartScreen(\"Cannot Locate Software\");",
                    "end",
                }),
                {kInstalled, kInstalled});
}

// Makes the same three-way choice as the start screen fragment, but with message boxes. Two
// branches end in Application.Exit; only a located version that differs from the target, confirmed
// with OK, reaches the end of the script and lets the patch go on.
std::string WizardScriptGenerator::BuildMinimalInterface() const {
    return Fill(
        Section("-- Show \"Minimal\" user interface") +
            Lines({
                "-- Decide which message to display and show it in a dialog box",
                "if %s then",
                "\tif %s == Quorvane.GetTargetVersion() then",
                "\t\t-- The target version was found",
                "\t\tlocal Title = SessionVar.Expand(\"%%WindowTitle%%\");",
                "\t\tlocal Message = SessionVar.Expand(Quorvane.GetLocalizedString(\"MSG_MINGUI_ALREADYCURRENT\"));",
                "\t\tDialog.Message(Title, Message, MB_OK, MB_ICONINFORMATION);",
                "\t\tApplication.Exit(EXIT_REASON_SOFTWARE_IS_CURRENT);",
                "\telse",
                "\t\t-- An out-of-date version was found",
                "\t\tlocal Title = SessionVar.Expand(\"%%WindowTitle%%\");",
                "\t\tlocal Message = SessionVar.Expand(Quorvane.GetLocalizedString(\"MSG_MINGUI_READYTOPATCH\"));",
                "\t\tlocal Result = Dialog.Message(Title, Message, MB_OKCANCEL, MB_ICONQUESTION);",
                "\t\tif(Result == IDCANCEL)then",
                "\t\t\tApplication.Exit(EXIT_REASON_USER_ABORTED);",
                "\t\tend",
                "\tend",
                "else",
                "\t-- No version was found",
                "\tlocal Title = SessionVar.Expand(\"%%WindowTitle%%\");",
                "\tlocal Message = SessionVar.Expand(Quorvane.GetLocalizedString(\"MSG_MINGUI_PRODUCTNOTFOUND\"));",
                "\tDialog.Message(Title, Message, MB_OK, MB_ICONEXCLAMATION);",
                "\tApplication.Exit(EXIT_REASON_CANNOT_LOCATE_SOFTWARE);",
                "end",
            }),
        {kInstalled, kInstalled});
}

// The branch for an out-of-date version holds nothing but Lua comments. Going on with the patch
// simply means reaching the end of the script without an exit, while the other two branches leave
// with a reason code.
std::string WizardScriptGenerator::BuildSilentPatch() const {
    return Fill(Section("-- Proceed with silent patch") + Lines({
                    "-- Decide what action to take",
                    "if %s then",
                    "\tif %s == Quorvane.GetTargetVersion() then",
                    "\t\t-- The target version was found",
                    "\t\tApplication.Exit(EXIT_REASON_SOFTWARE_IS_CURRENT);",
                    "\telse",
                    "\t\t-- An out-of-date version was found",
                    "\t\t-- Proceed with the patch",
                    "\tend",
                    "else",
                    "\t-- No version was found",
                    "\tApplication.Exit(EXIT_REASON_CANNOT_LOCATE_SOFTWARE);",
                    "end",
                }),
                {kInstalled, kInstalled});
}

// Stands alone and is not joined into either startup script. Its lines skip Fill, so the percent
// signs are single here, unlike those in BuildMinimalInterface.
std::string WizardScriptGenerator::GetMinimalUIScript() const {
    return Section("-- Show \"Minimal\" user interface") +
           Lines({
               "local Title = SessionVar.Expand(\"%WindowTitle%\");",
               "local Message = SessionVar.Expand(Quorvane.GetLocalizedString(\"MSG_MINGUI_PATCHCOMPLETE\"));",
               "Dialog.Message(Title, Message, MB_OK, MB_ICONEXCLAMATION);",
           });
}

std::string WizardScriptGenerator::DefaultRegistryMethod(bool commented) const {
    // Backslashes are escaped twice, once for C++ and once for Lua: four here are two in the
    // script and one in the key path. At run time the sub key reads
    // Software\%CompanyName%\%ProductName%, with both variables replaced by SessionVar.Expand.
    return BuildRegistryMethod("HKEY_CURRENT_USER", "SessionVar.Expand(\"Software\\\\%CompanyName%\\\\%ProductName%\")",
                               "\"InstallFolder\"", commented);
}

// The folders go from the most specific to the whole program folder, and become tbFolders[1] to
// tbFolders[3] in that order. Fixed drives are searched and network drives are not.
std::string WizardScriptGenerator::DefaultFileSearchMethod(bool commented) const {
    return BuildFileSearchMethod("\"MyProduct.exe\"",
                                 {"SessionVar.Expand(\"%ProgramFilesFolder%\\\\%ProductName%\")",
                                  "SessionVar.Expand(\"%ProgramFilesFolder%\\\\%CompanyName%\")",
                                  "SessionVar.Expand(\"%ProgramFilesFolder%\")"},
                                 true, false, commented);
}

// The order matters: the locate header sets the global, the three location methods fill it, and
// everything after them reads it. The program-closing part is written inside a block comment
// because its file and product names are only placeholders.
std::string WizardScriptGenerator::BuildDefaultStartupScript() const {
    return Join({BuildAdminCheck(false), BuildLocateHeader(), BuildCurrentFolderMethod(false),
                 DefaultRegistryMethod(false), DefaultFileSearchMethod(false),
                 BuildEnsureProgramClosed("MyProduct.exe", "My Product", true), BuildSetSessionVariables(),
                 BuildLogResult(), BuildSelectStartScreen()});
}

// A step that was not chosen is still written, but inside a block comment, so it can be enabled
// later by hand in the script.
std::string WizardScriptGenerator::BuildStartupScript(const StartupScriptOptions* options) const {
    if (!options) return BuildDefaultStartupScript();
    const StartupScriptOptions& o = *options;

    // The main key goes in without quotes or escaping, so it has to be a valid Lua name. The sub
    // key is wrapped in SessionVar.Expand, whereas the value name is a plain literal in which
    // variables are not expanded. When the step is off, the default key is shown instead of the
    // wizard's answers.
    const std::string registry =
        o.UseRegistry ? BuildRegistryMethod(o.RegistryMainKey,
                                            "SessionVar.Expand(\"" + EscapeLuaString(o.RegistrySubKey) + "\")",
                                            Quoted(EscapeLuaString(o.RegistryValueName)), false)
                      : DefaultRegistryMethod(true);

    std::string search;
    if (o.UseFileSearch) {
        std::vector<std::string> folders;
        // Each folder is escaped before the surrounding call is added; the other way round, the
        // quotes of the call itself would be escaped.
        for (const std::string& f : o.SearchFolders)
            folders.push_back("SessionVar.Expand(\"" + EscapeLuaString(f) + "\")");
        search = BuildFileSearchMethod(Quoted(EscapeLuaString(o.SearchFileName)), folders, o.SearchFixedDrives != 0,
                                       o.SearchNetworkDrives != 0, false);
    } else {
        search = DefaultFileSearchMethod(true);
    }

    // Here the wizard's own names are written even when the step is off, where the registry and
    // search steps fall back to defaults. User text can thus land inside a Lua block comment,
    // which is why both names go through EscapeInComment and not just EscapeLuaString.
    const bool closeCommented = !o.EnsureProgramClosed;
    const std::string closing =
        BuildEnsureProgramClosed(EscapeInComment(o.ProgramFileName), EscapeInComment(o.ProgramDisplayName),
                                 closeCommented);

    // The same sequence as in the default script, up to the log entry. The locate header, session
    // variables and log entry have no switch, since the other fragments depend on them or report
    // their result.
    std::string script = Join({BuildAdminCheck(!o.CheckAdminRights), BuildLocateHeader(),
                               BuildCurrentFolderMethod(!o.UseCurrentFolder), registry, search, closing,
                               BuildSetSessionVariables(), BuildLogResult()});
    // The leading CR LF gives the blank line that Join puts between fragments.
    switch (o.InterfaceType) {
    case 0: script += "\r\n" + BuildSelectStartScreen(); break;
    case 1: script += "\r\n" + BuildMinimalInterface(); break;
    case 2: script += "\r\n" + BuildSilentPatch(); break;
    // Any other interface type ends the script after the log entry, so the located version is
    // recorded but nothing branches on it.
    default: break;
    }
    return script;
}
