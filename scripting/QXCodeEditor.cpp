/*
 * Connects a code editor control to the action templates: it turns keys, typed characters and the
 * control's requests into completion, member lists, call tips and quick help, and carries out the
 * editor's menu commands. OnKeyDown, OnCharBefore and OnCharAfter share three flags: a suggestion
 * is on show, a member list is active, a following tab character is to be swallowed. OnCharAfter
 * sets the first two before it runs a tip or list command, because OnTipWanted and OnListWanted
 * choose what to show by them. Registered commands and the context menu both end in OnCommand.
 */
#include "scripting/QXCodeEditor.h"

#include "core/TextEncoding.h"
#include "core/TextFileLines.h"
#include "platform/Services.h"
#include "scripting/CodeEditorPreferences.h"
#include "scripting/CodeTemplate.h"
#include "scripting/KLNAction.h"
#include "scripting/LuaSyntaxCheck.h"
#include "screens/ControlTypes.h"

#include <algorithm>
#include <memory>

using namespace qv::platform;

namespace {

// Windows virtual-key codes. The four arrow keys are consecutive, 0x25 to 0x28, so OnKeyDown can
// test them as one range from kVkLeft to kVkDown.
enum : uint32_t {
    kVkBack = 0x08, kVkTab = 0x09, kVkEscape = 0x1B, kVkSpace = 0x20, kVkEnd = 0x23, kVkHome = 0x24,
    kVkLeft = 0x25, kVkDown = 0x28, kVkF1 = 0x70,
};

// Pairs of label and pattern separated by "|", with "||" closing the list.
const char kLuaFilter[] = "Lua Files (*.lua)|*.lua|All files (*.*)|*.*||";
const char kRegFilter[] = "Registration Entries (*.reg)|*.reg|All files (*.*)|*.*||";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds only A to Z; other bytes, such as those of UTF-8 letters, must match exactly. An empty
// prefix matches any text, so callers that search by prefix rule it out first.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
    return true;
}

bool EqualsNoCaseAscii(const std::string& a, const std::string& b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

// A deep copy, argument by argument, so that the editor's own list does not depend on the life of
// the catalogue it was filled from. A field added to CActionTemplate or CActionArgument must be
// added here too, or the editor loses it without notice.
std::unique_ptr<CActionTemplate> CopyTemplate(const CActionTemplate& t) {
    auto copy = std::make_unique<CActionTemplate>();
    copy->Name = t.Name;
    copy->Description = t.Description;
    copy->ReturnValueType = t.ReturnValueType;
    copy->InEditor = t.InEditor;
    copy->InWizard = t.InWizard;
    copy->Source = t.Source;
    copy->PluginName = t.PluginName;
    for (const auto& a : t.Arguments) {
        auto arg = std::make_unique<CActionArgument>();
        arg->Name = a->Name;
        arg->Description = a->Description;
        arg->Type = a->Type;
        arg->Default = a->Default;
        arg->Required = a->Required;
        arg->EasyModeDefault = a->EasyModeDefault;
        arg->DataType = a->DataType;
        arg->Constraints = a->Constraints;
        copy->Arguments.push_back(std::move(arg));
    }
    return copy;
}

// A working window's text as the REG importer's progress.
class WorkingProgress : public IProgressText {
public:
    // Keeps only a reference, so the window has to outlive this object; OnImportRegFile destroys
    // the two in that order.
    explicit WorkingProgress(IWorkingWindow& window) : m_window(window) {}
    void SetText(const std::string& text) override { m_window.SetText(text); }

private:
    IWorkingWindow& m_window;
};

int Prompt(const std::string& text, const std::string& caption, PromptIcon icon) {
    PromptRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    return GetServices().Ask(request);
}

} // namespace

// m_templates has to be declared ahead of m_parser and m_completion, since members are initialised
// in declaration order and both take its template list. The listener is set last, when every
// member that a callback may use exists.
CQXCodeEditor::CQXCodeEditor(ICodeEditorControl& control, IScriptEditorServices& services)
    : m_control(control), m_services(services), m_parser(m_templates.GetTemplates()),
      m_completion(m_templates.GetTemplates(), m_constants, m_globals) {
    m_control.SetListener(this);
}

// The control is not owned and may live on, so it must not keep a pointer to this object.
CQXCodeEditor::~CQXCodeEditor() { m_control.SetListener(nullptr); }

// ---- set-up ----------------------------------------------------------------------

void CQXCodeEditor::SetUpLua() {
    m_control.SetProperty(CodeEditorProperty::HScrollBar, 1);
    m_control.SetProperty(CodeEditorProperty::VScrollBar, 1);
    m_control.SetProperty(CodeEditorProperty::ColorSyntax, 1);
    m_control.SetProperty(CodeEditorProperty::HSplitter, 1);
    m_control.SetProperty(CodeEditorProperty::VSplitter, 1);
    m_control.SetProperty(CodeEditorProperty::SelBounds, 1);
    // The margin starts hidden; RefreshBookmarkMargin shows it once there is a bookmark.
    m_control.SetProperty(CodeEditorProperty::LeftMargin, 0);
    m_control.SetLineNumbers({1, 1, 10});
    size_t count = 0;
    const ScriptEditorRegistration* r = ScriptEditorRegistrations(count);
    // The ids registered here are the ones OnRegisteredCommand later maps back to menu commands.
    for (size_t i = 0; i < count; ++i) m_control.RegisterCommand(r[i].Id, r[i].Name, r[i].Description);
    m_control.SetFont(CodeEditorFont{});
}

// Adds to the templates already loaded without clearing them, so several catalogues can be loaded
// one after another. False only for a null catalogue; an empty one still gives true.
bool CQXCodeEditor::LoadActionTemplates(const CActionTemplateList* catalogue) {
    if (!catalogue) return false;
    for (const auto& t : catalogue->GetTemplates()) m_templates.Add(CopyTemplate(*t));
    return true;
}

// Appends without looking for duplicates: a list added twice shows its names twice in the
// completion list.
void CQXCodeEditor::AddConstants(const std::vector<CodeListEntry>& list) {
    m_constants.insert(m_constants.end(), list.begin(), list.end());
}

void CQXCodeEditor::AddGlobalVariables(const std::vector<CodeListEntry>& list) {
    m_globals.insert(m_globals.end(), list.begin(), list.end());
}

void CQXCodeEditor::LoadPreferences() { ::LoadPreferences(m_control, m_preferencesPath); }

bool CQXCodeEditor::SavePreferences() { return ::SavePreferences(m_control, m_preferencesPath); }

bool CQXCodeEditor::GetDoubleClickEdit() const {
    // When m_doubleClickEditRef is set, the value it points to replaces the editor's own field for
    // reading and for writing, so the pointer must stay valid as long as the editor uses it.
    return (m_doubleClickEditRef ? *m_doubleClickEditRef : m_doubleClickEdit) != 0;
}

void CQXCodeEditor::SetDoubleClickEdit(bool on) {
    (m_doubleClickEditRef ? *m_doubleClickEditRef : m_doubleClickEdit) = on ? 1 : 0;
}

void CQXCodeEditor::SetQuickHelpWindow(std::function<void(const std::string&)> sink) {
    // The new sink gets the help for the present caret position at once. An empty function
    // switches quick help off, since UpdateQuickHelp returns before doing any work.
    m_quickHelpSink = std::move(sink);
    UpdateQuickHelp();
}

void CQXCodeEditor::SetBookmark(int32_t line, bool on) {
    m_control.SetBookmark(line, on);
    RefreshBookmarkMargin();
}

// ---- helpers ---------------------------------------------------------------------

CodeEditorPosition CQXCodeEditor::OrderedStart() const {
    const CodeEditorRange r = m_control.GetSelection();
    const CodeEditorPosition a{r.StartLine, r.StartColumn}, b{r.EndLine, r.EndColumn};
    return (a.Line < b.Line || (a.Line == b.Line && a.Column <= b.Column)) ? a : b;
}

CodeEditorPosition CQXCodeEditor::OrderedEnd() const {
    // Uses the same comparison as OrderedStart and returns the other end. With nothing selected
    // both give the same position, which OnCodeTemplate uses to tell whether there is a selection.
    const CodeEditorRange r = m_control.GetSelection();
    const CodeEditorPosition a{r.StartLine, r.StartColumn}, b{r.EndLine, r.EndColumn};
    return (a.Line < b.Line || (a.Line == b.Line && a.Column <= b.Column)) ? b : a;
}

// The caret is placed by an empty selection, so this also drops whatever was selected.
void CQXCodeEditor::CaretTo(int32_t line, int32_t column) { m_control.SetSelection({line, column, line, column}); }

void CQXCodeEditor::ReplaceAtCaret(const std::string& text) {
    // The start is read before the replacement changes the selection. The caret goes behind the
    // text by adding its length in bytes, so "result" put in at column 4 leaves it at column 10.
    // That holds only for text without a line break; InsertTextAtCaret handles several lines.
    const CodeEditorPosition start = OrderedStart();
    m_control.ReplaceSelection(text);
    CaretTo(start.Line, start.Column + static_cast<int32_t>(text.size()));
}

void CQXCodeEditor::MarkModified() {
    if (!m_control.IsModified()) m_control.SetModified(true);
}

void CQXCodeEditor::RefreshBookmarkMargin() {
    m_control.SetProperty(CodeEditorProperty::LeftMargin, m_control.GetBookmarkCount() >= 1 ? 1 : 0);
}

std::vector<std::string> CQXCodeEditor::LinesUpTo(int32_t line) const {
    std::vector<std::string> lines;
    const int32_t count = std::min(line + 1, m_control.GetLineCount());
    for (int32_t i = 0; i < count; ++i) lines.push_back(m_control.GetLine(i));
    return lines;
}

// The prototype's arguments lie between its first "(" and its last ")",
// separated by ", ".
void CQXCodeEditor::HighlightArgument(int index) {
    // Stays -1 on each early return, so m_tipArgument names an argument only while one is
    // highlighted. In "Foo(a, bb, c)" index 1 starts behind the first separator at 7 and ends at
    // the next one, at 9. An index beyond the last argument clears the highlight with 0, 0.
    m_tipArgument = -1;
    const size_t open = m_tipPrototype.find('(');
    const size_t close = m_tipPrototype.rfind(')');
    if (index < 0 || open == std::string::npos || close == std::string::npos || close <= open) {
        m_control.SetTipHighlight(0, 0);
        return;
    }
    size_t start = open + 1;
    for (int i = 0; i < index; ++i) {
        const size_t sep = m_tipPrototype.find(", ", start);
        if (sep == std::string::npos || sep >= close) {
            m_control.SetTipHighlight(0, 0);
            return;
        }
        start = sep + 2;
    }
    size_t end = m_tipPrototype.find(", ", start);
    if (end == std::string::npos || end > close) end = close;
    m_tipArgument = index;
    m_control.SetTipHighlight(static_cast<int32_t>(start), static_cast<int32_t>(end));
}

// ---- action calls ------------------------------------------------------------------

std::string CQXCodeEditor::GetActionCallName() const {
    // Looks only at the caret's own line, so a call that began on an earlier line is not seen from
    // here.
    const CodeEditorPosition caret = m_control.GetCaret();
    return m_parser.GetActionCallName(m_control.GetLine(caret.Line), caret.Column);
}

void CQXCodeEditor::UpdateQuickHelp() {
    if (!m_quickHelpSink) return;
    const std::string name = GetActionCallName();
    // There are three outcomes: the general tip when the caret is in no call, the prototype for a
    // known action, and an empty text for a call whose name has no template.
    if (name.empty()) {
        m_quickHelp = kQuickHelpTip;
    } else {
        const CActionTemplate* t = m_templates.FindTemplate(name);
        m_quickHelp = t ? t->GetPrototype() : std::string();
    }
    m_quickHelpSink(m_quickHelp);
}

void CQXCodeEditor::OnEditAction() {
    const CodeEditorPosition caret = m_control.GetCaret();
    const std::string line = m_control.GetLine(caret.Line);
    CKLNAction call;
    // Fills call with the texts found in the line and gives the columns the call covers. Nothing
    // is selected or shown unless a call is found and its name has a template.
    const ActionCallLocation where = m_parser.ParseActionCall(line, caret.Column, &call);
    if (where.Name.empty()) return;
    const CActionTemplate* t = m_templates.FindTemplate(where.Name);
    if (!t) return;
    // The call is selected before the dialog opens, so that an accepted edit replaces exactly that
    // stretch. Setting the caret afterwards clears the selection on cancel as well and returns to
    // the old column, whatever the new length.
    m_control.SetSelection({caret.Line, where.Start, caret.Line, where.End});
    if (m_services.EditActionProperties(call, *t, m_help, ActionContextRef))
        m_control.ReplaceSelection(call.GetScriptTextForTemplate(t));
    CaretTo(caret.Line, caret.Column);
    m_services.RedrawEditor();
}

void CQXCodeEditor::OnActionWizard() {
    m_services.FocusEditor();
    CKLNAction call;
    // Taken before the wizard's text replaces the selection, because the new caret column is
    // counted from here.
    const CodeEditorPosition start = OrderedStart();
    if (m_services.RunActionWizard(call, m_templates, m_wizardImagePath, m_help, ActionContextRef)) {
        const std::string text = call.GetScriptText() + ";";
        m_control.ReplaceSelection(text);
        const int32_t column = start.Column + static_cast<int32_t>(text.size());
        CaretTo(start.Line, column);
        // When the call ends its line, a new line is opened and the caret moves there. With a
        // start at column 2, "Foo();" ends at column 8, and a line length of 8 adds the break;
        // with more text behind the call the caret stays right after the semicolon.
        if (column >= m_control.GetLineLength(start.Line)) {
            m_control.InsertText({start.Line, column}, "\r\n");
            CaretTo(start.Line + 1, 0);
        }
    }
    m_services.RedrawEditor();
}

// ---- syntax check ------------------------------------------------------------------

bool CQXCodeEditor::CheckScriptSyntax(bool showSuccess) {
    const LuaSyntaxResult result = CheckLuaSyntax(m_control.GetText());
    if (!result.ok) {
        Prompt(FormatSyntaxCheckText(result), "Syntax Error", PromptIcon::Error);
        if (result.line > 0) m_control.GoToLine(result.line - 1);
        return false;
    }
    if (showSuccess) Prompt(FormatSyntaxCheckText(result), "Status", PromptIcon::Warning);
    return true;
}

// ---- inserting ---------------------------------------------------------------------

void CQXCodeEditor::InsertTextAtCaret(const std::string& text) {
    const CodeEditorPosition start = OrderedStart();
    // Inserts at the start of the selection without replacing the selected text, unlike
    // ReplaceAtCaret.
    m_control.InsertText(start, text);
    size_t parts = 1, last = 0;
    // Counts the CR LF breaks and remembers where the last line of the text begins. For "ab\r\ncd"
    // parts is 2, last is 4 and tail is 2, so the caret goes one line down to column 2. Without a
    // break the tail is added to the start column instead.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        ++parts;
        last = at + 2;
    }
    const int32_t tail = static_cast<int32_t>(text.size() - last);
    if (parts == 1)
        CaretTo(start.Line, start.Column + tail);
    else
        CaretTo(start.Line + static_cast<int32_t>(parts) - 1, tail);
}

void CQXCodeEditor::OnImportScript() {
    PickerRequest request;
    request.kind = PickerKind::Open;
    request.filter = kLuaFilter;
    request.initialName = "*.lua";
    request.defaultExtension = "lua";
    request.mustExist = true;
    const PickerAnswer answer = GetServices().Pick(request);
    if (answer.cancelled) return;
    std::string text;
    if (CTextFileLines::ReadTextFile(answer.path, text) != 0) {
        Prompt("Failed to load text file:\n\n" + answer.path, "Export Error", PromptIcon::Warning);
        return;
    }
    // The file replaces the whole script. Its bytes are made valid UTF-8 first, since a text file
    // may come in another encoding.
    m_control.SetText(qv::text::ToValidUtf8(text));
    MarkModified();
}

void CQXCodeEditor::OnExportScript() {
    PickerRequest request;
    request.kind = PickerKind::Save;
    request.filter = kLuaFilter;
    request.initialName = "*.lua";
    request.defaultExtension = "lua";
    request.confirmOverwrite = true;
    const PickerAnswer answer = GetServices().Pick(request);
    if (answer.cancelled) return;
    // Only a failed save is reported; cancelling the picker and a successful save both end without
    // a message.
    if (!m_control.SaveFile(answer.path))
        Prompt("Failed to save text file:\n\n" + answer.path, "Export Error", PromptIcon::Warning);
}

void CQXCodeEditor::OnPrintScript() {
    m_services.PrintScript();
    m_services.RedrawEditor();
}

void CQXCodeEditor::OnFilesDropped(const std::vector<std::string>& winPaths) {
    for (const std::string& path : winPaths) {
        const size_t slash = path.find_last_of("\\/");
        const size_t dot = path.rfind('.');
        // A dot ahead of the last slash belongs to a folder: in "C:\a.b\file" the dot is at 4 and
        // the slash at 6, so the file has no extension and is passed over. Files of another type
        // and files that fail to load are also skipped without a message.
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) continue;
        if (!EqualsNoCaseAscii(path.substr(dot + 1), "lua")) continue;
        CTextFileLines file;
        if (file.Load(path) != 0) continue;
        // Read again for each file, so that several dropped files end up one below the other in
        // the order given. The first one takes no leading line break when the editor is empty.
        const std::string current = m_control.GetText();
        const std::string text = qv::text::ToValidUtf8(file.GetText());
        m_control.SetText(current.empty() ? text : current + "\r\n" + text);
        MarkModified();
        const int32_t last = std::max(0, m_control.GetLineCount() - 1);
        CaretTo(last, m_control.GetLineLength(last));
        m_control.RunCommand(kCmdScrollToCaret);
    }
}

void CQXCodeEditor::OnInsertVariable() {
    std::string value;
    if (m_services.InsertValue("Insert Variable", m_services.GetVariableNames(), value)) ReplaceAtCaret(value);
}

void CQXCodeEditor::OnInsertFilePath() {
    PickerRequest request;
    request.kind = PickerKind::Open;
    request.filter = "All Files (*.*)|*.*||";
    request.initialName = "*.*";
    request.mustExist = true;
    const PickerAnswer answer = GetServices().Pick(request);
    // The path is meant for use inside a Lua string, where an unescaped "C:\temp" would have its
    // "\t" read as a tab. No quotes are added here.
    if (!answer.cancelled) ReplaceAtCaret(EscapeLuaString(answer.path));
}

void CQXCodeEditor::OnInsertFolderPath() {
    PickerRequest request;
    request.kind = PickerKind::Folder;
    request.title = "Select Folder";
    const PickerAnswer answer = GetServices().Pick(request);
    if (!answer.cancelled) ReplaceAtCaret(EscapeLuaString(answer.path));
}

void CQXCodeEditor::OnInsertFileReference() {
    std::string reference;
    // Inserts a call rather than a fixed path, so the reference is expanded when the script runs.
    // It is escaped because it stands between quotes in the Lua text.
    if (m_services.InsertFileReference(reference))
        ReplaceAtCaret("SessionVar.Expand(\"" + EscapeLuaString(reference) + "\")");
}

void CQXCodeEditor::OnCodeTemplate(int32_t commandId) {
    CCodeTemplateList* list = m_services.GetCodeTemplates();
    if (!list) return;
    const CCodeTemplate* t = nullptr;
    for (const auto& each : list->GetTemplates())
        if (each->CommandId == commandId) {
            t = each.get();
            break;
        }
    if (!t) return;
    const CodeEditorPosition start = OrderedStart();
    const CodeEditorPosition end = OrderedEnd();
    const bool selected = !(start == end);
    // The insertions below belong to one bracket, so no return may be put between this call and
    // EndInsertion.
    m_control.BeginInsertion();
    if (t->Wrap && selected) {
        // After the last selected line: a selection ending at the start of
        // a later line leaves that line out.
        int32_t last = end.Line;
        if (end.Column == 0 && last > start.Line) --last;
        // The bottom goes in first: inserting the top pushes the following lines down, and last
        // would then point to the wrong line.
        m_control.InsertText({last, m_control.GetLineLength(last)}, "\r\n" + t->Bottom);
        m_control.InsertText({start.Line, 0}, t->Top + "\r\n");
    } else if (t->Wrap) {
        // Without a selection both parts go in as whole lines above the caret's line. In every
        // case the text starts at column 0, so a line is not split at the caret.
        m_control.InsertText({start.Line, 0}, t->Top + "\r\n" + t->Bottom + "\r\n");
    } else {
        m_control.InsertText({start.Line, 0}, t->Top + "\r\n");
    }
    m_control.EndInsertion();
    CaretTo(start.Line, 0);
}

// ---- registry ----------------------------------------------------------------------

void CQXCodeEditor::ImportRegistryToScript() {
    RegistryImportChoice choice;
    // Only the starting values; the dialog receives the choice and may change it, and cancelling
    // it imports nothing.
    choice.ImportWhat = 2;
    choice.Recurse = false;
    if (!m_services.ChooseRegistryKey(choice)) return;
    // The generated text goes to the end of the script, not to the caret.
    ImportRegistryToActions(choice, [this](const std::string& text) { m_control.AppendText(text); });
}

void CQXCodeEditor::OnImportRegFile() {
    PickerRequest request;
    request.kind = PickerKind::Open;
    request.filter = kRegFilter;
    request.initialName = "*.reg";
    request.defaultExtension = "reg";
    request.mustExist = true;
    const PickerAnswer answer = GetServices().Pick(request);
    if (answer.cancelled) return;

    // Declared ahead of the window because the window is given a pointer to this object's
    // CancelFlag; the importer must exist for as long as the window may write to it.
    CRegFileImporter importer;
    WorkingRequest working;
    working.text = "Importing REG values...";
    std::unique_ptr<IWorkingWindow> window = GetServices().OpenWorkingWindow(working);
    std::unique_ptr<WorkingProgress> progress;
    // The import also runs without a working window, then with no progress shown and no cancel
    // flag connected.
    if (window) {
        window->ResizeTo(500, 150);
        window->SetCancelFlag(&importer.CancelFlag);
        window->SetText(working.text);
        progress = std::make_unique<WorkingProgress>(*window);
        importer.ProgressDialog = progress.get();
    }
    importer.Editor = this;
    const int ok = importer.Import(answer.path);
    // Taken down from the user inwards: the importer drops its pointer, then the progress object
    // that refers to the window goes, then the window itself. The window is thus closed before an
    // error message appears.
    importer.ProgressDialog = nullptr;
    progress.reset();
    window.reset();
    if (!ok) Prompt("Failed to import REG file:\r\n" + importer.GetErrorText(), "Error", PromptIcon::Warning);
}

// ---- menu commands -----------------------------------------------------------------

CQXCodeEditor::CommandState CQXCodeEditor::GetCommandState(int32_t id) const {
    // Commands without a case keep the defaults of CommandState, so a new menu item needs a case
    // only when its state can change.
    CommandState s;
    switch (id) {
    case kMenuCut: s.Enabled = m_control.CanCut(); break;
    case kMenuCopy: s.Enabled = m_control.CanCopy(); break;
    case kMenuPaste: s.Enabled = m_control.CanPaste(); break;
    case kMenuUndo: s.Enabled = m_control.CanUndo(); break;
    case kMenuRedo: s.Enabled = m_control.CanRedo(); break;
    case kMenuShowWhitespace: s.Checked = m_control.IsWhitespaceShown(); break;
    case kMenuEditAction: s.Enabled = !GetActionCallName().empty(); break;
    case kMenuDoubleClickEdit: s.Checked = GetDoubleClickEdit(); break;
    case kMenuGlobalFunctions: s.Enabled = IsGlobalFunctions == 0; break;
    default: break;
    }
    return s;
}

bool CQXCodeEditor::OnCommand(int32_t id) {
    if (id >= kMenuPlayMacro1 && id <= kMenuPlayMacro10) {
        // The offset carries over from one range to the other: the third macro item runs
        // kCmdPlayMacro1 + 2. Both sets of ids must therefore stay consecutive and in the same
        // order.
        m_control.RunCommand(kCmdPlayMacro1 + (id - kMenuPlayMacro1));
        return true;
    }
    // Template ids come from the user's list and have no cases of their own, so they are picked
    // out ahead of the switch. True means that the id was recognised, not that anything changed; a
    // cancelled dialog also gives true.
    if (IsCodeTemplateCommand(id)) {
        OnCodeTemplate(id);
        return true;
    }
    switch (id) {
    case kMenuCut: m_control.Cut(); break;
    case kMenuCopy: m_control.Copy(); break;
    case kMenuPaste: m_control.Paste(); break;
    case kMenuDelete: m_control.RunCommand(kCmdDelete); break;
    case kMenuSelectAll: m_control.RunCommand(kCmdSelectAll); break;
    case kMenuUndo: m_control.Undo(); break;
    case kMenuRedo: m_control.Redo(); break;
    case kMenuFind:
        m_control.RunCommand(kCmdFind);
        break;
    case kMenuReplace: m_control.RunCommand(kCmdReplace); break;
    case kMenuShowWhitespace: m_control.RunCommand(kCmdToggleWhitespace); break;
    case kMenuEditorSettings: m_control.RunCommand(kCmdSettings); break;
    case kMenuToggleBookmark:
        m_control.RunCommand(kCmdBookmarkToggle);
        MarkModified();
        // Must follow the toggle, as the margin depends on the number of bookmarks that remain.
        RefreshBookmarkMargin();
        break;
    case kMenuPreviousBookmark: m_control.RunCommand(kCmdBookmarkPrevious); break;
    case kMenuNextBookmark: m_control.RunCommand(kCmdBookmarkNext); break;
    case kMenuFirstBookmark: m_control.RunCommand(kCmdBookmarkFirst); break;
    case kMenuLastBookmark: m_control.RunCommand(kCmdBookmarkLast); break;
    case kMenuClearBookmarks:
        m_control.RunCommand(kCmdBookmarkClear);
        m_control.SetProperty(CodeEditorProperty::LeftMargin, 0);
        break;
    case kMenuRecordMacro: m_control.RunCommand(kCmdRecordMacro); break;
    case kMenuLowerCase: m_control.RunCommand(kCmdLowerCase); break;
    case kMenuUpperCase: m_control.RunCommand(kCmdUpperCase); break;
    case kMenuEditAction: OnEditAction(); break;
    case kMenuActionWizard: OnActionWizard(); break;
    case kMenuSyntaxCheck: CheckScriptSyntax(true); break;
    case kMenuDoubleClickEdit: SetDoubleClickEdit(!GetDoubleClickEdit()); break;
    case kMenuImportRegistry: ImportRegistryToScript(); break;
    case kMenuImportRegFile: OnImportRegFile(); break;
    case kMenuImportScript: OnImportScript(); break;
    case kMenuExportScript: OnExportScript(); break;
    case kMenuPrintScript: OnPrintScript(); break;
    case kMenuInsertVariable: OnInsertVariable(); break;
    case kMenuInsertFilePath: OnInsertFilePath(); break;
    case kMenuInsertFolderPath: OnInsertFolderPath(); break;
    case kMenuInsertFileReference: OnInsertFileReference(); break;
    case kMenuGlobalFunctions:
        // Tested again although the menu item is disabled in this state, because
        // OnRegisteredCommand calls OnCommand without asking GetCommandState.
        if (!IsGlobalFunctions) m_services.ShowGlobalFunctions();
        break;
    default: return false;
    }
    return true;
}

bool CQXCodeEditor::OnRegisteredCommand(int32_t id) {
    // 0 means that the id is not one of the editor's registered commands; false then leaves it to
    // the caller.
    const int32_t menu = MenuCommandOfRegistered(id);
    if (!menu) return false;
    OnCommand(menu);
    return true;
}

ScriptEditorMenuItem CQXCodeEditor::BuildContextMenu() {
    ScriptEditorMenuItem menu = BuildScriptEditorContextMenu(m_services.GetCodeTemplates());
    // A std::function captured by reference so that it can call itself for submenus. Popups and
    // items without a command keep the state they were built with. The shortcut text is looked up
    // each time the menu is built, so it follows changed hot keys.
    std::function<void(ScriptEditorMenuItem&)> fill = [&](ScriptEditorMenuItem& item) {
        for (ScriptEditorMenuItem& child : item.Items) fill(child);
        if (item.Popup || !item.Command) return;
        const CommandState s = GetCommandState(item.Command);
        item.Enabled = s.Enabled;
        item.Checked = s.Checked;
        item.Shortcut = MenuShortcutText(m_control, item.Command);
    };
    fill(menu);
    return menu;
}

bool CQXCodeEditor::OnRightClick(int x, int y) {
    // 0 stands for a menu closed without a choice. The focus goes back to the editor either way,
    // after the command, since a command may open a dialog of its own.
    const int32_t chosen = m_services.ShowContextMenu(BuildContextMenu(), x, y);
    if (chosen) OnCommand(chosen);
    m_services.FocusEditor();
    return true;
}

// ---- window events -----------------------------------------------------------------

void CQXCodeEditor::OnDoubleClick(bool ctrlHeld) {
    // Ctrl with a double click edits the call even when the double-click setting is off.
    if (ctrlHeld || GetDoubleClickEdit()) OnEditAction();
}

void CQXCodeEditor::OnKeyUp(const CodeEditorChord& chord) {
    // A hot key toggles the bookmark inside the control without passing through OnCommand, so the
    // margin is brought up to date when the key is released. One shared modifier is enough, so
    // Ctrl+Shift with a key still counts if Shift was released first. Only the command's first hot
    // key is considered.
    const std::vector<CodeEditorHotKey> keys = m_control.GetHotKeys(kCmdBookmarkToggle);
    if (keys.empty()) return;
    const CodeEditorChord& first = keys.front().First;
    if (chord.Key == first.Key && (chord.Modifiers & first.Modifiers) != 0) RefreshBookmarkMargin();
}

bool CQXCodeEditor::OnHelpKey() {
    // Without a help function F1 is not consumed, as OnKeyDown returns this result.
    if (!m_help) return false;
    const std::string name = GetActionCallName();
    if (!name.empty())
        m_help(name);
    else
        m_services.ShowHelpTopic(kGeneralHelpTopic);
    return true;
}

// ---- typing, lists and tips -----------------------------------------------------------

bool CQXCodeEditor::OnKeyDown(const CodeEditorChord& chord) {
    // True means that the key is used up. The order matters: accepting a suggestion is tried
    // before the later tests that only close lists and tips and then let the key do its normal
    // work.
    const bool ctrl = (chord.Modifiers & kHotKeyCtrl) != 0;
    if (chord.Key == kVkF1 && chord.Modifiers == 0) return OnHelpKey();
    if (m_suggestionShown && (chord.Key == kVkTab || (chord.Key == kVkSpace && ctrl))) {
        // The word at the caret becomes the suggestion; the key goes no further.
        const CodeEditorPosition caret = m_control.GetCaret();
        const std::string line = m_control.GetLine(caret.Line);
        int start = caret.Column, end = caret.Column;
        // Looks for the name from the character left of the caret, with the column limited to the
        // line's length. If there is no name, start and end both fall back to the caret and the
        // suggestion is inserted without replacing anything.
        if (caret.Column > 0 && !line.empty()) {
            end = CActionCallParser::FindNameEnd(line, std::min(caret.Column, static_cast<int32_t>(line.size())) - 1);
            start = CActionCallParser::FindNameStart(line, end - 1);
            if (start < 0 || start >= end) start = end = caret.Column;
        }
        m_control.SetSelection({caret.Line, start, caret.Line, end});
        m_control.ReplaceSelection(m_completion.Suggestion);
        CaretTo(caret.Line, start + static_cast<int32_t>(m_completion.Suggestion.size()));
        m_suggestionShown = false;
        // The Tab key just used still brings a tab character, which OnCharBefore has to stop.
        // After Ctrl+Space any other character simply clears the flag.
        m_swallowNextChar = true;
        if (m_control.IsTipShown()) m_control.CloseTip();
        return true;
    }
    // Moving back leaves the place where the members apply, so the list goes, yet the key still
    // deletes or moves because false is returned.
    if (m_memberListMode && (chord.Key == kVkBack || chord.Key == kVkLeft)) {
        m_swallowNextChar = false;
        m_memberListMode = false;
        m_control.CloseList();
    }
    if (m_suggestionShown &&
        (chord.Key == kVkEscape || chord.Key == kVkEnd || chord.Key == kVkHome ||
         (chord.Key >= kVkLeft && chord.Key <= kVkDown))) {
        m_suggestionShown = false;
        if (m_control.IsTipShown()) m_control.CloseTip();
    }
    return false;
}

bool CQXCodeEditor::OnCharBefore(uint32_t ch) {
    // Only a tab is held back. Any other character clears the flag, so a swallow that was not used
    // cannot eat a tab typed later.
    if ((m_suggestionShown || m_swallowNextChar) && ch == '\t') {
        m_swallowNextChar = false;
        UpdateQuickHelp();
        return true;
    }
    m_swallowNextChar = false;
    return false;
}

void CQXCodeEditor::OnCharAfter(uint32_t ch) {
    if (ch == '(') {
        // A suggestion still on show would make OnTipWanted display it instead of the call's
        // prototype, so it is dropped before the tip is requested.
        if (m_suggestionShown) {
            m_suggestionShown = false;
            if (m_control.IsTipShown()) m_control.CloseTip();
        }
        m_control.RunCommand(kCmdCodeTip);
    } else if (ch == ')') {
        // The finished call's tip is closed and a new one requested, so that OnTipWanted can look
        // for a call at the new caret position.
        if (m_control.IsTipShown()) m_control.CloseTip();
        m_control.RunCommand(kCmdCodeTip);
    }
    // A suggestion holds for one character only; it is worked out again below from the word as it
    // now stands.
    m_suggestionShown = false;
    const CodeEditorPosition caret = m_control.GetCaret();
    m_currentWord = CCodeCompletion::GetWordAtCaret(m_control.GetLine(caret.Line), caret.Column);
    if (ch == '.') {
        m_completion.BuildMemberList(m_currentWord);
        if (!m_completion.MemberList.empty()) {
            // The prefix is kept because a list row holds only the member; OnListHighlight joins
            // the two to find the action. The mode is set before the command runs, so that
            // OnListWanted shows this list instead of building one.
            m_memberPrefix = m_currentWord;
            m_memberListMode = true;
            m_control.RunCommand(kCmdMemberList);
        }
    }
    // Escape also arrives as a character and would bring back the suggestion that OnKeyDown has
    // just closed. Comments and strings get no suggestion, nor does a word that is already
    // complete.
    if (ch != kVkEscape && !m_currentWord.empty()) {
        const int kind = m_control.GetTokenKindAtCaret();
        if (kind != kTokenLineComment && kind != kTokenBlockComment && kind != kTokenString &&
            m_completion.FindUniqueCompletion(m_currentWord) && m_completion.Suggestion != m_currentWord) {
            m_suggestionShown = true;
            m_control.RunCommand(kCmdCodeTip);
        }
    }
    // Typing moves the caret, which the control does not report: an open
    // call tip follows it, a completion tip no longer wanted goes.
    if (!m_suggestionShown && m_control.IsTipShown()) OnTipUpdate(m_control.GetTipKind());
    UpdateQuickHelp();
}

void CQXCodeEditor::OnListWanted() {
    const int kind = m_control.GetTokenKindAtCaret();
    if (kind == kTokenLineComment || kind == kTokenBlockComment || kind == kTokenString) return;
    const CodeEditorPosition caret = m_control.GetCaret();
    const std::string line = m_control.GetLine(caret.Line);
    // A list can also be requested without a "." just typed. The name that ends the line is then
    // tried, and if it has members the list turns into a member list.
    if (!m_memberListMode) {
        const int start = std::max(0, CActionCallParser::FindNameStart(line, static_cast<int>(line.size())));
        m_completion.BuildMemberList(line.substr(static_cast<size_t>(start)));
        if (!m_completion.MemberList.empty()) {
            m_memberPrefix = line.substr(static_cast<size_t>(start));
            m_memberListMode = true;
        }
    }
    std::vector<CodeEditorListItem> items;
    int selected = -1;
    if (m_memberListMode) {
        // MemberList is shown from back to front, so its last entry becomes row 0, the selected
        // one.
        for (auto it = m_completion.MemberList.rbegin(); it != m_completion.MemberList.rend(); ++it)
            items.push_back({*it, CCodeCompletion::kItemAction});
        selected = 0;
    } else {
        // The order decides ties: the first row that begins with the typed name is selected, so an
        // action wins over a constant, and a constant over a global variable. Without a match
        // selected stays -1.
        for (const auto& t : m_templates.GetTemplates()) items.push_back({t->Name, CCodeCompletion::kItemAction});
        for (const CodeListEntry& c : m_constants) items.push_back({c.Name, CCodeCompletion::kItemConstant});
        for (const CodeListEntry& g : m_globals) items.push_back({g.Name, CCodeCompletion::kItemGlobal});
        const std::string before = m_completion.GetNameBeforeCaret(line, caret.Line, caret.Column, false);
        if (!before.empty())
            for (size_t i = 0; i < items.size(); ++i)
                if (StartsWithNoCase(items[i].Text, before)) {
                    selected = static_cast<int>(i);
                    break;
                }
    }
    if (items.empty()) {
        // No list opens, so the mode is cleared here; otherwise the next choice would be treated
        // as a member.
        m_memberListMode = false;
        return;
    }
    m_control.ShowList(items, selected);
}

void CQXCodeEditor::OnListChoice(const std::string& chosen) {
    const CodeEditorPosition caret = m_control.GetCaret();
    const std::string line = m_control.GetLine(caret.Line);
    // Kept between 0 and the caret, so that the length taken on the next line cannot be negative.
    const int start = std::clamp(CActionCallParser::FindNameStart(line, caret.Column), 0, caret.Column);
    const std::string selected = line.substr(static_cast<size_t>(start), static_cast<size_t>(caret.Column - start));
    m_swallowNextChar = true;
    std::string text = chosen;
    if (m_memberListMode) {
        m_memberListMode = false;
        // The part up to the last dot is kept and the rest replaced: with "Dialog.Me" before the
        // caret and "Message" chosen, the text becomes "Dialog.Message".
        const size_t dot = selected.rfind('.');
        if (dot != std::string::npos)
            text = selected.substr(0, dot + 1) + chosen;
        else if (!line.empty() && line.back() == '.')
            text = selected + chosen;
        else
            text = selected + "." + chosen;
    }
    // Only the part of the name left of the caret is replaced; anything right of it stays.
    m_control.SetSelection({caret.Line, start, caret.Line, caret.Column});
    m_control.ReplaceSelection(text);
    CaretTo(caret.Line, start + static_cast<int32_t>(text.size()));
    m_services.FocusEditor();
}

// A choice has to be reported before the close: once the mode is off, OnListChoice would replace
// the whole name with the bare member.
void CQXCodeEditor::OnListClosed() { m_memberListMode = false; }

std::string CQXCodeEditor::OnListHighlight(const CodeEditorListItem& item) {
    // A member is the end of an action's name: its tip is that action's.
    if (m_memberListMode && item.Image == CCodeCompletion::kItemAction) {
        std::string prefix = m_memberPrefix;
        // The prefix may or may not end in a dot, depending on where it was taken, so one is
        // removed before the joining dot is added. If the joined name has no tip, the row's own
        // text is tried.
        if (!prefix.empty() && prefix.back() == '.') prefix.pop_back();
        const std::string tip = m_completion.GetListItemTipText(prefix + "." + item.Text, item.Image);
        if (!tip.empty()) return tip;
    }
    return m_completion.GetListItemTipText(item.Text, item.Image);
}

void CQXCodeEditor::OnTipWanted() {
    const int kind = m_control.GetTokenKindAtCaret();
    // A tip is shown only when the caret stands at an operator or at no token, which keeps tips
    // out of names, strings and comments.
    if (kind != kTokenOperator && kind != kTokenNone) return;
    // A pending suggestion takes precedence over the call tip, and m_tipPrototype is left alone.
    if (m_suggestionShown) {
        m_control.ShowTip(m_completion.Suggestion, kTipCompletion);
        m_control.SetTipColors(0x000000, 0xFFFFFF);
        m_services.RedrawEditor();  // the tip shown takes its colours
        return;
    }
    const CodeEditorPosition caret = m_control.GetCaret();
    const std::string line = m_control.GetLine(caret.Line);
    std::string name = m_completion.GetNameBeforeCaret(line, caret.Line, caret.Column, true);
    if (name.empty()) name = GetActionCallName();
    if (name.empty()) return;
    const CActionTemplate* t = m_templates.FindTemplate(name);
    if (!t) return;
    m_tipText = name;
    // Stored before HighlightArgument runs, which measures its positions in this text. The first
    // argument is highlighted at the start; OnTipUpdate moves the highlight as the caret moves.
    m_tipPrototype = t->GetPrototype();
    m_control.ShowTip(m_tipPrototype, kTipCall);
    HighlightArgument(0);
}

void CQXCodeEditor::OnTipUpdate(int kind) {
    if (m_suggestionShown) return;
    // With no suggestion pending, any tip that is not a call tip is out of date.
    if (kind != kTipCall) {
        m_control.CloseTip();
        return;
    }
    const CodeEditorPosition caret = m_control.GetCaret();
    const int callLine = m_completion.CallLine, callColumn = m_completion.CallColumn;
    if (caret.Line < callLine || (caret.Column < callColumn && caret.Line <= callLine)) {
        m_control.CloseTip();
        return;
    }
    // All lines up to the caret are passed because the arguments may have begun on an earlier
    // line. A negative index means that there is no argument at the caret, and the tip closes.
    const int index = m_completion.GetArgumentIndex(LinesUpTo(caret.Line), caret.Line, caret.Column);
    if (index < 0)
        m_control.CloseTip();
    else
        HighlightArgument(index);
}
