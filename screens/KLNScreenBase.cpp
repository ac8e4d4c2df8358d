/*
 * Holds the data common to wizard screens and moves it between memory, the binary archive and XML,
 * with lookups and edits of events, messages and control-ID constants. Serialize and the
 * ReadXml/WriteXml pair are separate routes over much the same fields, and ReadXml makes each
 * control with CreateControlByType before letting it read itself. Screen types join in through
 * virtual hooks that do nothing or return a fixed answer here. Control windows are torn down
 * through the control objects, so DestroyControlWindows must run before the control list is
 * emptied. A CXmlDocument has one current position, so a search made by a helper also moves its
 * caller's place.
 */
#include "screens/KLNScreenBase.h"

#include "core/Archive.h"
#include "core/ProjectContext.h"
#include "core/StringMatch.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "project/SessionVarManager.h"
#include "screens/CtrlMessage.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlGroupBox.h"
#include "screens/KLNCtrlListBox.h"
#include "screens/KLNCtrlProgressBar.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/PreviewHost.h"
#include "screens/ScreenXml.h"

#include <atomic>

IMPLEMENT_SERIAL(CKLNScreenBase, CArchivable, VERSIONABLE_SCHEMA | 1)

namespace {

// The session-variable type of a variable the preview adds.
constexpr int kPreviewVariableType = 10;

// With a start position of 0, rfind can match only at the front, so a long string is not scanned
// for a later occurrence.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Every Constant of the document's Constants element, in order: calls
// visit(name, value element present, value).
template <class Visit>
void ForEachConstant(CXmlDocument& doc, Visit visit) {
    // Rewinding lets the same document be walked again for each control. It also means that a
    // caller's own position in the document is lost.
    doc.SetPosition(0, 0, 0);
    if (!doc.FindElement("Constants")) return;
    while (doc.FindChildElement("Constant")) {
        if (!doc.EnterElement()) break;
        std::string name;
        XmlReadString(doc, "Name", &name);
        int32_t value = 0;
        // Whether Value was there is kept apart from the number, because a missing one leaves 0,
        // which could pass for a real ID.
        bool hasValue = XmlReadInt(doc, "Value", &value) != 0;
        doc.LeaveElement();
        // The element is already left here, so a visitor that stops the walk with false does not
        // leave the document inside a Constant.
        if (!visit(name, hasValue, value)) return;
    }
}

} // namespace

// ---------------------------------------------------------------- lifecycle

namespace {
// Relaxed ordering is enough for the increment: serials must only differ from each other, and no
// other data is published through the counter.
std::atomic<uint64_t> g_nextScreenSerial{1};
} // namespace

// While this constructor runs, the virtual calls inside InitNewBase reach this class's versions. A
// derived type's CreateDefaultEvents is therefore not run from here; it is reached when InitNew is
// called on the finished object.
CKLNScreenBase::CKLNScreenBase() : m_serial(g_nextScreenSerial.fetch_add(1, std::memory_order_relaxed)) {
    InitNewBase();
    ImagesLoaded = 0;
    ParentWindow = nullptr;
    FocusWindow = nullptr;
    ControlIdConstants.reset();
    SortPending = 1;
}

CKLNScreenBase::~CKLNScreenBase() {
    // The base form is called because overrides of derived classes are already out of reach in a
    // destructor. Windows go first, while the controls that hold them still exist.
    ClearBase();
    TitleFont.reset();
    SubtitleFont.reset();
    PlainFont.reset();
    TopBannerImage.Clear();
    SideBannerImage.Clear();
    BodyImage.Clear();
}

void CKLNScreenBase::InitNew() { InitNewBase(); }

void CKLNScreenBase::InitNewBase() {
    // Clearing has to come before CreateDefaultEvents below, since it empties the event list that
    // the defaults are added to.
    Clear();
    LastPropertyPage = 0;
    LastEventTab = 0;
    Type = kScreenTypeNone;
    Name.clear();
    TemplateName.clear();
    BannerStyle = 2;
    // The store gets the address of the Languages member, not its contents. That address stays
    // right when lists are swapped in WriteXml, because a swap exchanges the elements and leaves
    // the member where it is.
    MsgStore.SetLanguageList(&Languages);
    ScreenRect = {};
    OverrideProjTheme = 0;
    RTL = 0;
    CreateDefaultEvents();
}

void CKLNScreenBase::Clear() { ClearBase(); }

void CKLNScreenBase::ClearBase() {
    // Must precede Controls.clear(): the windows are reached through the control objects, which
    // the clear deletes.
    DestroyControlWindows();
    Controls.clear();
    Events.clear();
    Languages.clear();
}

// The controls themselves survive, so their windows can be made again later. The two header fonts
// are released along with the windows, while PlainFont is left alone.
void CKLNScreenBase::DestroyControlWindows() {
    for (auto& c : Controls)
        if (c) c->DestroyControlWindow();
    SubtitleFont.reset();
    TitleFont.reset();
}

// ---------------------------------------------------------------- hooks

void CKLNScreenBase::CreateDefaultEvents() {}
bool CKLNScreenBase::ReadTypeXml(CXmlDocument&) { return true; }
bool CKLNScreenBase::WriteTypeXml(CXmlDocument&) const { return true; }
void CKLNScreenBase::PruneItemMessages() {}
void CKLNScreenBase::EnsureItemMessages() {}
void CKLNScreenBase::OnControlRectChanged(CKLNCtrlBase&) {}
bool CKLNScreenBase::GetPreviewVariableName(std::string&) const { return false; }

// ---------------------------------------------------------------- persistent forms

void CKLNScreenBase::Serialize(CArchive& ar) {
    // The order of these calls is the archive format. Most calls serve both directions, so a field
    // that is added, moved or removed here shifts everything after it for archives already
    // written.
    ar.Version();
    ar.Dword(Type);
    ar.Text(Name);
    ar.Dword(BannerStyle);
    ar.Text(TemplateName);
    ar.Dword(OverrideProjTheme);
    if (ar.IsStoring()) {
        // The configuration file of a patch never carries the designer's pages.
        IProjectContext* ctx = GetProjectContext();
        const bool building = ctx && ctx->IsBuildRunning();
        ar.WriteLong(building ? 0 : LastEventTab);
        ar.WriteLong(building ? 0 : LastPropertyPage);
        ar.WriteObjectList(Controls);
        ar.WriteObjectList(Events);
        ar.WriteObjectList(Languages);
    } else {
        // The two page numbers come back in the order in which the storing branch wrote them,
        // event tab first.
        ar.Dword(LastEventTab);
        ar.Dword(LastPropertyPage);
        DestroyControlWindows();
        Controls.clear();
        Events.clear();
        Languages.clear();
        ar.ReadObjectList(Controls);
        ar.ReadObjectList(Events);
        ar.ReadObjectList(Languages);
        // Runs after the loaded events are in place. Defaults added through AddDefaultEvent then
        // only fill in names the archive lacks, and a loaded script with the same name stays as it
        // is.
        CreateDefaultEvents();
    }
    StyleData.Serialize(ar);
}

// Not const, because the language part briefly swaps the Languages member. Returns false only when
// the Screen element cannot be added.
bool CKLNScreenBase::WriteXml(CXmlDocument& doc, bool writeLanguages) {
    if (!AddChildAndEnter(doc, "Screen")) return false;
    XmlWriteUInt(doc, "Type", Type);
    XmlWriteString(doc, "Name", Name);
    XmlWriteInt(doc, "BannerStyle", BannerStyle);
    XmlWriteString(doc, "TemplateName", TemplateName);
    XmlWriteInt(doc, "OverrideProjTheme", OverrideProjTheme);
    StyleData.WriteXml(doc);
    WriteTypeXml(doc);
    if (AddChildAndEnter(doc, "Events")) {
        for (const auto& e : Events)
            if (e) e->WriteXml(doc);
        doc.LeaveElement();
    }
    if (AddChildAndEnter(doc, "Controls")) {
        for (const auto& c : Controls)
            if (c) c->WriteXml(doc, false);
        doc.LeaveElement();
    }
    if (writeLanguages) {
        // The messages of items the screen does not show stay out of the
        // file; the screen in memory keeps them (user texts included), so
        // the type prunes a copy of the languages.
        CKLNLanguageFileList copy;
        for (const auto& f : Languages) {
            if (!f) continue;
            // Messages are copied one by one rather than shared, so that pruning can delete from
            // the copy without touching the texts in memory. Null files and null messages are
            // dropped on the way.
            auto c = std::make_unique<CKLNLanguageFile>();
            c->Language = f->Language;
            c->Language.HasMsgFile = f->Language.HasMsgFile;
            for (const auto& m : f->Messages)
                if (m) c->Messages.push_back(std::make_unique<CKLNMessageID>(m->ID, m->Text));
            copy.push_back(std::move(c));
        }
        // PruneItemMessages takes no list and works on the member, so the copy stands in for
        // Languages during the call. After the second swap the member holds the full texts again
        // and the copy holds the pruned ones, which are written.
        Languages.swap(copy);
        PruneItemMessages();
        Languages.swap(copy);
        WriteLanguagesBlock(doc, copy);
    }
    doc.LeaveElement();
    return true;
}

namespace {

// Group boxes of projects saved by version 3.7.0.0 or older use the legacy reader.
bool UseLegacyGroupBoxReader() {
    IProjectContext* ctx = GetProjectContext();
    if (!ctx) return false;
    const std::string saved = ctx->GetSavedWithVersion();
    return !saved.empty() && VersionStringCompare(saved, "3.7.0.0") <= 0;
}

} // namespace

bool CKLNScreenBase::ReadXml(CXmlDocument& doc, bool readLanguages) {
    if (doc.GetChildElementName() != "Screen" && !FindChildFromFirst(doc, "Screen")) return false;
    if (!doc.EnterElement()) return false;
    // Type and Name are the only required values; the results of the reads after them are ignored.
    // The early exit leaves the element first, so the document is not left standing inside Screen.
    if (!XmlReadUInt(doc, "Type", &Type) || !XmlReadString(doc, "Name", &Name)) {
        doc.LeaveElement();
        return false;
    }
    XmlReadInt(doc, "BannerStyle", &BannerStyle);
    XmlReadString(doc, "TemplateName", &TemplateName);
    XmlReadInt(doc, "OverrideProjTheme", &OverrideProjTheme);
    StyleData.ReadXml(doc);
    ReadTypeXml(doc);

    // Each block is searched from the first child, so Events, Controls and Languages may stand in
    // any order in the file. The old events are dropped only once the new element has been
    // entered.
    if (FindChildFromFirst(doc, "Events") && doc.EnterElement()) {
        Events.clear();
        while (doc.FindChildElement("Event")) {
            auto e = std::make_unique<CQXEvent>();
            if (e->ReadXml(doc)) Events.push_back(std::move(e));
        }
        doc.LeaveElement();
    }

    if (FindChildFromFirst(doc, "Controls") && doc.EnterElement()) {
        // Windows are destroyed while the old controls still exist, and only when a Controls
        // element is there to replace them.
        DestroyControlWindows();
        Controls.clear();
        // Asked once before the loop, as the answer depends on the project and not on the single
        // control.
        const bool legacy = UseLegacyGroupBoxReader();
        while (doc.FindChildElement("Control")) {
            // Every reader is put back on this Control afterwards, whatever
            // it did with the position.
            const int parent = doc.GetParentIndex(), current = doc.GetCurrentIndex(), child = doc.GetChildIndex();
            // Only a look ahead: the type must be known before an object can be made, and the
            // object then reads the whole element itself. The position is therefore put back
            // before the reader is called.
            if (!doc.EnterElement()) break;
            int32_t type = 0;
            const bool hasType = XmlReadInt(doc, "Type", &type) != 0;
            doc.SetPosition(parent, current, child);
            if (!hasType) continue;
            std::unique_ptr<CKLNCtrlBase> control = CreateControlByType(type);
            // A type without a class is skipped and does not fail the screen. As the position is
            // back on this Control, the next search goes on to the one after it.
            if (!control) continue;
            const bool ok = legacy && type == kCtrlGroupBox ? control->ReadXmlLegacy(doc) : control->ReadXml(doc);
            doc.SetPosition(parent, current, child);
            if (ok) Controls.push_back(std::move(control));
        }
        doc.LeaveElement();
    }

    if (readLanguages) {
        if (FindChildFromFirst(doc, "Languages")) {
            Languages.clear();
            ReadLanguagesBlock(doc, Languages);
        }
        // Runs even if the file has no Languages element. It is the counterpart of the pruning in
        // WriteXml, which leaves messages of items that are not shown out of the file.
        EnsureItemMessages();
    }

    for (auto& c : Controls) {
        auto* text = dynamic_cast<CKLNCtrlScrollingText*>(c.get());
        if (!text || !text->HasFilePath) continue;
        // The flag is cleared before the conversion, so the same control is not converted a second
        // time. The control is given its screen first, and the languages, if asked for, have been
        // read by now.
        text->HasFilePath = 0;
        text->SetScreen(this);
        text->ConvertFilePath(text->FilePath);
    }
    doc.LeaveElement();
    return true;
}

// ---------------------------------------------------------------- events and messages

std::string CKLNScreenBase::ScreenTypeName(uint32_t type) {
    switch (type) {
    case kScreenStaticText: return "Static Text";
    case kScreenScrollingText: return "Scrolling Text";
    case kScreenSelectInstallFolder: return "Select Install Folder";
    case kScreenSelectShortcutFolder: return "Select Shortcut Folder";
    case kScreenEditFields: return "Edit Fields";
    case kScreenLicenseAgreement: return "License Agreement";
    case kScreenProgressBars: return "Progress Bars";
    case kScreenRadioButtons: return "Radio Buttons";
    case kScreenComboBoxes: return "Combo Boxes";
    case kScreenSelectPackages: return "Select Packages";
    case kScreenCheckBoxes: return "Check Boxes";
    case kScreenScrollingTextProgress: return "Scrolling Text Progress";
    case kScreenListBox: return "List Box";
    case kScreenButtons: return "Buttons";
    case kScreenCustom: return "Custom";
    case kScreenCustomProgress: return "Custom Progress";
    // Also the answer for kScreenTypeNone, the type of a screen that has just been initialised.
    default: return "Unknown Screen";
    }
}

// Updates the stored ScreenRect as well as returning it. With left 10 and a style width of 500,
// right becomes 510; a style size of 0 keeps the edge that was there.
QVRect CKLNScreenBase::GetScreenRect() {
    if (StyleData.ScreenW != 0) ScreenRect.right = ScreenRect.left + StyleData.ScreenW;
    if (StyleData.ScreenH != 0) ScreenRect.bottom = ScreenRect.top + StyleData.ScreenH;
    return ScreenRect;
}

// The first match wins if IDs repeat. The pointer still belongs to Controls and dies with its
// entry, so it must not be kept across Clear or a load.
CKLNCtrlBase* CKLNScreenBase::FindControlById(int32_t id) const {
    for (const auto& c : Controls)
        if (c && c->ID == id) return c.get();
    return nullptr;
}

CQXEvent* CKLNScreenBase::FindEvent(const std::string& name) const {
    for (const auto& e : Events)
        if (e && qv::platform::EqualsNoCase(e->Name, name)) return e.get();
    return nullptr;
}

// An event that already exists, in any letter case, keeps its arguments and script, which makes
// repeated calls harmless to edited scripts.
void CKLNScreenBase::AddDefaultEvent(const std::string& name, const std::string& args, const std::string& script) {
    if (FindEvent(name)) return;
    Events.push_back(std::make_unique<CQXEvent>(name, args, script));
}

void CKLNScreenBase::RemoveEventsNotIn(const std::vector<std::string>& names) {
    // An empty name list means that nothing is removed, not that every event goes.
    if (names.empty()) return;
    // Walks from the end, so that an erase shifts only entries already checked. With three events
    // the indexes are 2, 1, 0. Null entries are never marked as kept and are erased too.
    for (size_t i = Events.size(); i-- > 0;) {
        bool keep = false;
        if (Events[i])
            for (const auto& n : names)
                if (qv::platform::EqualsNoCase(Events[i]->Name, n)) keep = true;
        if (!keep) Events.erase(Events.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void CKLNScreenBase::OnCtrlMessage(CCtrlMessage* message) {
    // A message already marked as handled is not passed on. This method only tests the mark and
    // does not set it.
    if (!message || message->Handled) return;
    const CQXEvent* ev = FindEvent("On Ctrl Message");
    if (!ev) return;
    const std::string display = Name + " > " + ev->Name;
    // The arguments reach the script as local declarations in front of it. For control 100,
    // message 1 and a number detail Pos of 3 the prefix is: local e_CtrlID=100; local
    // e_MsgID=1;local e_Details={Pos = 3;};
    std::string prefix = "local e_CtrlID=" + std::to_string(message->CtrlID) +
                         "; local e_MsgID=" + std::to_string(message->MsgID) + ";";
    if (message->Details.empty()) {
        // The variable is declared even without details, so a script can test it for nil.
        prefix += "local e_Details=nil;";
    } else {
        prefix += "local e_Details={";
        for (const auto& d : message->Details) {
            if (!d) continue;
            // Booleans and numbers go in as bare literals and keep their type in the script; other
            // kinds are put in quotes as strings.
            bool bare = d->Kind == CCtrlMessageDetail::kBoolean || d->Kind == CCtrlMessageDetail::kNumber;
            prefix += d->Name + " = " + (bare ? d->Value : "\"" + d->Value + "\"") + ";";
        }
        prefix += "};";
    }
    RunPreviewEventScript(display, prefix, ev->Script);
}

void CKLNScreenBase::AddDefaultMessages(CKLNMessageList* list) {
    // SetOrAddMessage overwrites, so texts already in the list under these three IDs are replaced,
    // unlike with AddMessageToAllLanguages, which keeps them.
    SetOrAddMessage(list, "IDS_WINDOW_TITLE", "%ProductName% Setup");
    SetOrAddMessage(list, "IDS_HEADER_TEXT", "Header");
    SetOrAddMessage(list, "IDS_SUBHEADER_TEXT", "Subheader");
}

void CKLNScreenBase::AddMessageToAllLanguages(const std::string& id, const std::string& text) {
    for (auto& f : Languages)
        if (f && !FindMessageById(f->Messages, id)) f->Messages.push_back(std::make_unique<CKLNMessageID>(id, text));
}

void CKLNScreenBase::RemoveMessageFromAllLanguages(const std::string& id) {
    for (auto& f : Languages) {
        if (!f) continue;
        for (auto it = f->Messages.begin(); it != f->Messages.end(); ++it) {
            if (*it && (*it)->ID == id) {
                f->Messages.erase(it);
                // The erase invalidates the iterator, so the loop has to end here. A second
                // message with the same ID in this language would stay.
                break;
            }
        }
    }
}

// Expands in place: the variable names in the stored texts are replaced for good in this object.
// Event arguments and the template name are left as they are.
void CKLNScreenBase::ExpandSessionVariables(const CSessionVarManager& vars) {
    Name = vars.Expand(Name);
    for (auto& e : Events)
        if (e) e->Script = vars.Expand(e->Script);
    for (auto& f : Languages)
        if (f)
            for (auto& m : f->Messages)
                if (m) m->Text = vars.Expand(m->Text);
}

void CKLNScreenBase::SetPreviewVariable(const std::string& name, const std::string& value) {
    if (IProjectContext* ctx = GetProjectContext()) ctx->SetSessionVar(name, value, kPreviewVariableType);
}

// ---------------------------------------------------------------- control-ID constants

void CKLNScreenBase::LoadControlIdConstants() {
    const bool custom = Type == kScreenCustom || Type == kScreenCustomProgress;
    // A list that exists is reused for the fixed screen types. Custom screens rebuild it on each
    // call, because their constant names come from the controls themselves, which may have
    // changed.
    if (ControlIdConstants) {
        if (!custom) return;
        ControlIdConstants->clear();
    } else {
        ControlIdConstants = std::make_unique<CControlIdConstantList>();
    }
    CXmlDocument doc;
    // If the file cannot be loaded, the list exists but stays empty, and for a fixed screen type
    // later calls then return early.
    if (!doc.LoadFile(GetProgramFolderPath() + "\\Data\\_ctrl_IDs.xml")) return;
    if (custom) {
        ForEachConstant(doc, [&](const std::string& name, bool, int32_t) {
            // Entries are pushed to the front, so the list runs backwards: controls A and B end up
            // as B, A, followed by the categories in reverse file order.
            if (StartsWith(name, "CTRL_CATEGORY_"))
                ControlIdConstants->push_front(std::make_unique<CControlIdConstant>("PackageCategory", name));
            return true;
        });
    }
    for (const auto& c : Controls)
        if (c) AddControlConstant(c.get(), doc);
}

namespace {
std::string ConstantNameOf(const CKLNScreenBase& screen, const CKLNCtrlBase& control, CXmlDocument& doc) {
    const bool custom = screen.Type == kScreenCustom || screen.Type == kScreenCustomProgress;
    // Buttons, and all controls of fixed screen types, are named by looking up their ID in the
    // document. Other controls on custom screens supply their own name.
    if (control.Type == kCtrlButton || !custom) return FindControlConstantName(control.ID, doc);
    return control.GetScriptConstantName();
}
} // namespace

void CKLNScreenBase::AddControlConstant(const CKLNCtrlBase* control, CXmlDocument& doc) {
    // Does nothing until LoadControlIdConstants has made the list.
    if (!control || !ControlIdConstants) return;
    const std::string kind = GetControlKindName(control->Type);
    const std::string name = ConstantNameOf(*this, *control, doc);
    // Both parts must be known. The NOT_FOUND marker of either lookup keeps the entry out, so it
    // never shows up as a constant.
    if (kind != "NOT_FOUND" && name != "NOT_FOUND")
        ControlIdConstants->push_front(std::make_unique<CControlIdConstant>(kind, name));
    if (control->Type == kCtrlSelectPackages) {
        ForEachConstant(doc, [&](const std::string& n, bool, int32_t) {
            if (StartsWith(n, "CTRL_CATEGORY_"))
                ControlIdConstants->push_front(std::make_unique<CControlIdConstant>("PackageCategory", n));
            return true;
        });
    }
}

void CKLNScreenBase::RemoveControlConstant(const CKLNCtrlBase* control, CXmlDocument& doc) {
    if (!control || !ControlIdConstants) return;
    const std::string kind = GetControlKindName(control->Type);
    // The name is worked out anew from the control's present state. The control must therefore
    // still have the ID or script name it was added under, or no entry matches.
    const std::string name = ConstantNameOf(*this, *control, doc);
    for (auto it = ControlIdConstants->begin(); it != ControlIdConstants->end(); ++it) {
        if ((*it)->Kind == kind && (*it)->Name == name) {
            ControlIdConstants->erase(it);
            return;
        }
    }
}

std::string GetControlKindName(int32_t type) {
    switch (type) {
    case kCtrlButton: return "Button";
    case kCtrlStaticText: return "StaticText";
    case kCtrlScrollingText: return "ScrollingText";
    case kCtrlComboBox: return "ComboBox";
    case kCtrlRadioButton: return "RadioButton";
    case kCtrlEditField: return "EditField";
    case kCtrlProgressBar: return "ProgressBar";
    case kCtrlSelectPackages: return "SelectPackages";
    case kCtrlCategory: return "Category";
    case kCtrlCheckBox: return "CheckBox";
    case kCtrlListBox: return "ListBox";
    case kCtrlGroupBox: return "GroupBox";
    case kCtrlBillboard: return "Billboard";
    default: return "NOT_FOUND";
    }
}

std::string FindControlConstantName(int32_t id, CXmlDocument& doc) {
    std::string found = "NOT_FOUND";
    ForEachConstant(doc, [&](const std::string& name, bool hasValue, int32_t value) {
        // Without the hasValue test, a Constant that has no Value would match ID 0.
        if (hasValue && value == id) {
            found = name;
            return false;
        }
        return true;
    });
    return found;
}

// ---------------------------------------------------------------- bounded item lists

void CKLNScreenBase::ReadItemOrderXml(CXmlDocument& doc, const std::string& countName,
                                      const std::string& itemPattern, int32_t* order, int32_t slots,
                                      int32_t& count, int32_t maxIndex) {
    if (!order || slots <= 0) return;
    // Starts from the caller's count, so a missing count element keeps it; that value is then
    // checked like one from the file. With 8 slots, 12 becomes 8 and -1 becomes 0.
    int32_t n = count;
    XmlReadInt(doc, countName, &n);
    if (n < 0 || n > slots) {
        qv::platform::Warn(countName + " " + std::to_string(n) + " is outside 0 to " + std::to_string(slots) +
                           "; " + std::to_string(n < 0 ? 0 : slots) + " is used.");
        n = n < 0 ? 0 : slots;
    }
    // Each item is searched after the one found before, from the count on.
    bool positioned = FindChildFromFirst(doc, countName);
    if (!positioned) doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    // Working on a copy lets a missing element keep the caller's entry, and lets the compaction
    // below write to order without overwriting values it has yet to check.
    std::vector<int32_t> entries(order, order + slots);
    for (int32_t i = 0; i < n; ++i) {
        const std::string name = FormatIdPattern(itemPattern, i);
        // A failed search may move the position, so it is put back; otherwise one missing item
        // could make the following ones unfindable.
        int before = doc.GetChildIndex();
        if (doc.FindChildElement(name)) entries[static_cast<size_t>(i)] = ChildTextAsInt(doc);
        else doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), before);
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Valid entries move up over dropped ones. With maxIndex 5, the entries 2, 9, 0, -1 become
        // 2, 0, and count ends as 2.
        int32_t v = entries[static_cast<size_t>(i)];
        if (v < 0 || v > maxIndex) {
            qv::platform::Warn("Item number " + std::to_string(v) + " of " + FormatIdPattern(itemPattern, i) +
                               " is outside 0 to " + std::to_string(maxIndex) + "; the item is dropped.");
            continue;
        }
        order[kept++] = v;
    }
    // The places freed by dropped items get a value outside 0 to maxIndex, so they cannot pass for
    // an item. Slots from n on are not touched.
    for (int32_t i = kept; i < n; ++i) order[i] = -99;
    count = kept;
}

void CKLNScreenBase::WriteItemOrderXml(CXmlDocument& doc, const std::string& countName,
                                       const std::string& itemPattern, const int32_t* order, int32_t slots,
                                       int32_t count) {
    // Clamped before it is written, so the count in the file matches the number of item elements
    // and order is not read past its slots.
    if (count < 0) count = 0;
    if (count > slots) count = slots;
    XmlWriteInt(doc, countName, count);
    for (int32_t i = 0; i < count; ++i) XmlWriteInt(doc, FormatIdPattern(itemPattern, i), order[i]);
}

void CKLNScreenBase::SerializeItemOrder(CArchive& ar, int32_t* order, int32_t slots, int32_t& count,
                                        int32_t maxIndex) {
    if (ar.IsStoring()) {
        // Only the count is clamped when storing. Entries are written as they are, so the caller
        // must keep them within 0 to maxIndex, or loading will reject the archive.
        int32_t n = count < 0 ? 0 : (count > slots ? slots : count);
        ar.WriteLong(n);
        for (int32_t i = 0; i < n; ++i) ar.WriteLong(order[i]);
        return;
    }
    int32_t n = ar.ReadLong();
    if (!ar.IsOk()) return;
    if (n < 0 || n > slots) {
        // Stricter than the XML reader, which repairs and warns. Archive values have no names, so
        // cutting the count would leave unread numbers behind and shift every field that follows.
        ar.SetError(ArchiveError::BadData, "Item count " + std::to_string(n) + " is outside 0 to " +
                                               std::to_string(slots) + ".");
        return;
    }
    // Everything is read and checked here first. Order and count are changed only after the last
    // entry has passed, so a failed load leaves both as they were.
    std::vector<int32_t> entries(static_cast<size_t>(n));
    for (auto& e : entries) {
        e = ar.ReadLong();
        if (!ar.IsOk()) return;
        if (e < 0 || e > maxIndex) {
            ar.SetError(ArchiveError::BadData, "Item number " + std::to_string(e) + " is outside 0 to " +
                                                   std::to_string(maxIndex) + ".");
            return;
        }
    }
    for (int32_t i = 0; i < n; ++i) order[i] = entries[static_cast<size_t>(i)];
    count = n;
}

// ---------------------------------------------------------------- free functions

std::string ExpandScreenText(const std::string& text) {
    IProjectContext* ctx = GetProjectContext();
    // Without an open project the text comes back unexpanded, with its variable names still in it.
    return ctx ? ctx->ExpandSessionVars(text) : text;
}

void SetOrAddMessage(CKLNMessageList* list, const std::string& id, const std::string& text) {
    if (!list) return;
    if (CKLNMessageID* m = FindMessageById(*list, id)) {
        m->ID = id;
        m->Text = text;
    } else {
        list->push_back(std::make_unique<CKLNMessageID>(id, text));
    }
}

void RunPreviewEventScript(const std::string& displayName, const std::string& argPrefix, const std::string& script) {
    if (IPreviewHost* host = qv::platform::GetServices().PreviewHost())
        host->RunEventScript(displayName, argPrefix, script);
}

// CreateScreenByType lives with the screen types (ScreenFactory.cpp).

std::unique_ptr<CKLNCtrlBase> CreateControlByType(int32_t type) {
    // kCtrlSelectPackages, kCtrlCategory and kCtrlBillboard have a name in GetControlKindName but
    // no class here. ReadXml drops controls for which this returns nullptr, so a new control type
    // needs a case here to be loaded from XML.
    switch (type) {
    case kCtrlButton: return std::make_unique<CKLNCtrlButton>();
    case kCtrlStaticText: return std::make_unique<CKLNCtrlStaticText>();
    case kCtrlScrollingText: return std::make_unique<CKLNCtrlScrollingText>();
    case kCtrlComboBox: return std::make_unique<CKLNCtrlComboBox>();
    case kCtrlRadioButton: return std::make_unique<CKLNCtrlRadioButton>();
    case kCtrlEditField: return std::make_unique<CKLNCtrlEditField>();
    case kCtrlProgressBar: return std::make_unique<CKLNCtrlProgressBar>();
    case kCtrlCheckBox: return std::make_unique<CKLNCtrlCheckBox>();
    case kCtrlListBox: return std::make_unique<CKLNCtrlListBox>();
    case kCtrlGroupBox: return std::make_unique<CKLNCtrlGroupBox>();
    default: return nullptr;
    }
}
