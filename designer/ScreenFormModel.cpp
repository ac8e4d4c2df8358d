/*
 * Describes eight form pages as tables and exchanges their values and texts with a screen. A spec
 * lists a page's values, texts and enable rules; the model keeps its values and texts in vectors
 * that run parallel to those lists. Loading copies from the screen's controls and messages into
 * the vectors, and saving takes the same path back, so both directions share one table. Enable
 * rules look at the page's present values, not at the screen. The attributes pages also carry the
 * screen ID, whose first loaded value the duplicate check needs.
 */
#include "designer/ScreenFormModel.h"

#include "core/TextFileLines.h"
#include "screens/KLNCtrlBase.h"
#include "screens/KLNCtrlListBox.h"
#include "screens/KLNCtrlProgressBar.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNScreenBase.h"
#include "screens/KLNScreenLicenseAgreement.h"

#include <array>
#include <map>

namespace {

using FT = FormTarget;
namespace af = attributes_fields;

// The progress page offers only the Cancel button, so the texts of Next, Back and Help are left
// out. The list order is the order in which texts are exchanged.
std::vector<FormTextSpec> AttributeTexts(bool progress) {
    std::vector<FormTextSpec> t{{af::kTitle, "IDS_WINDOW_TITLE", "&Window title:", false}};
    if (!progress) {
        t.push_back({af::kButtonText + 0, "IDS_CTRL_BUTTON_NEXT", "Ne&xt:", false});
        t.push_back({af::kButtonText + 1, "IDS_CTRL_BUTTON_BACK", "B&ack:", false});
    }
    t.push_back({af::kButtonText + 2, "IDS_CTRL_BUTTON_CANCEL", "&Cancel:", false});
    if (!progress) t.push_back({af::kButtonText + 3, "IDS_CTRL_BUTTON_HELP", "H&elp:", false});
    t.push_back({af::kHeading, "IDS_HEADER_TEXT", "&Heading text:", false});
    t.push_back({af::kSubheading, "IDS_SUBHEADER_TEXT", "Su&bheading text:", false});
    return t;
}

std::vector<FormValueSpec> AttributeValues(bool progress) {
    // Starts at -1, no choice, which stays if the screen's style is outside 0 to 2.
    std::vector<FormValueSpec> v{{af::kBanner, 0, FT::Banner, -1}};
    for (int32_t b = 0; b < 4; ++b) {
        // Button 2 is Cancel, the one the progress page keeps. It ties page fields 2132 and 2142
        // to Enabled and Visible of control 102.
        if (progress && b != 2) continue;
        v.push_back({af::kButtonEnabled + b, 100 + b, FT::Enabled, 0});
        v.push_back({af::kButtonVisible + b, 100 + b, FT::Visible, 0});
    }
    return v;
}

std::array<ScreenFormSpec, 8> MakeScreenFormSpecs() {
    // Value 1543 switches between two groups: 0 enables 1545 and 1047, 1 enables 1084 and 1009. A
    // rule may name a page control that has neither a value nor a text in the table, as with 1047
    // and 1009.
    const std::vector<FormEnableRule> sourceRules{{1545, 1543, 0}, {1047, 1543, 0}, {1084, 1543, 1}, {1009, 1543, 1}};
    // Heading and subheading can be edited only with the banner at the top (choice 0).
    const std::vector<FormEnableRule> bannerRules{
        {af::kHeading, af::kBanner, 0}, {af::kSubheading, af::kBanner, 0}};
    // The rows must stay in the order of ScreenFormKind, because GetScreenFormSpec uses the kind
    // as the index. Field numbers count within one page only: 1012 is Enabled on the list box page
    // and XpStyle on the progress bars page. Several values may share one control, as 1732, 1754
    // and 1012 do with control 900.
    return {{
        {ScreenFormKind::License,
         "LICENSE_AGREEMENT_PROPERTIES",
         {{1540, 400, FT::IsHtml, -1}, {1543, 400, FT::SpecifyType, 0}, {1728, 0, FT::ScreenChecked, 0}},
         {{1084, "IDS_CTRL_SCROLLTEXT_BODY", "", true},
          {1730, "IDS_CTRL_RADIOBTN_AGREE", "&Agree text:", false},
          {1005, "IDS_CTRL_RADIOBTN_DISAGREE", "&Disagree text:", false},
          {1545, "IDS_CTRL_SCROLLTEXT_FILE", "", false}},
         sourceRules},
        {ScreenFormKind::ListBox,
         "LIST_BOX_SCREEN_PROPERTIES",
         {{1012, 1400, FT::Enabled, 0},
          {1013, 1400, FT::Visible, 0},
          {1200, 1400, FT::Sorted, 0},
          {1020, 1400, FT::MultiSelect, 0},
          {1886, 1400, FT::ListType, 1}},
         {{1672, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "&Top:", true},
          {1674, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "&Bottom:", true},
          {1795, "IDS_CTRL_LISTBOX", "&Items:", true}},
         {}},
        {ScreenFormKind::AttributesNav, "", AttributeValues(false), AttributeTexts(false), bannerRules},
        {ScreenFormKind::AttributesProgress, "", AttributeValues(true), AttributeTexts(true), bannerRules},
        {ScreenFormKind::StaticText,
         "STATIC_TEXT_PROPERTIES",
         {{2200, 300, FT::Visible, 0}},
         {{2201, "IDS_CTRL_STATICTEXT_BODY", "&Text:", true}, {2202, "IDS_CTRL_HEADINGTEXT_BODY", "", false}},
         {{2202, 2200, 1}}},
        {ScreenFormKind::ScrollingText,
         "SCROLLING_TEXT_PROPERTIES",
         {{1540, 400, FT::IsHtml, -1}, {1543, 400, FT::SpecifyType, 0}},
         {{1084, "IDS_CTRL_SCROLLTEXT_BODY", "", true}, {1545, "IDS_CTRL_SCROLLTEXT_FILE", "", false}},
         sourceRules},
        {ScreenFormKind::ScrollingTextProgress,
         "SCROLLING_TEXT_PROGRESS_PROPERTIES",
         {},
         {{1672, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "&Top:", true},
          {1674, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "&Bottom:", true}},
         {}},
        {ScreenFormKind::ProgressBars,
         "PROGRESS_BARS_PROPERTIES",
         {{1743, 211, FT::Visible, 0},
          {1744, 212, FT::Visible, 0},
          {1732, 900, FT::Visible, 0},
          {1754, 900, FT::BarStyle, -1},
          {1012, 900, FT::XpStyle, 0},
          {1745, 213, FT::Visible, 0},
          {1746, 214, FT::Visible, 0},
          {1737, 901, FT::Visible, 0},
          {1756, 901, FT::BarStyle, -1},
          {1013, 901, FT::XpStyle, 0}},
         {{1000, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "&Text:", true},
          {1742, "IDS_CTRL_STATICTEXT_LABEL_01", "P&rompt:", false},
          {1741, "IDS_CTRL_STATICTEXT_LABEL_02", "Status te&xt:", false},
          {1008, "IDS_CTRL_PROGRESS_BAR_01", "Pro&gress text:", false},
          {1010, "IDS_CTRL_STATICTEXT_LABEL_03", "Pro&mpt:", false},
          {1009, "IDS_CTRL_STATICTEXT_LABEL_04", "Stat&us text:", false},
          {1011, "IDS_CTRL_PROGRESS_BAR_02", "Pr&ogress text:", false}},
         {{1742, 1743, 1}, {1734, 1743, 1}, {1741, 1744, 1}, {1733, 1744, 1}, {1735, 1732, 1}, {1008, 1732, 1},
          {1754, 1732, 1}, {1755, 1732, 1}, {1012, 1732, 1}, {1010, 1745, 1}, {1739, 1745, 1}, {1009, 1746, 1},
          {1738, 1746, 1}, {1740, 1737, 1}, {1011, 1737, 1}, {1756, 1737, 1}, {1757, 1737, 1}, {1013, 1737, 1}}},
    }};
}

// The control field a value is kept in; null when the control is not of the
// kind that has it.
int32_t* ControlField(CKLNCtrlBase& control, FormTarget target) {
    // Gives a pointer into the control itself, so that one lookup serves loading and saving.
    // ScreenChecked and Banner end in the default case because they belong to the screen and
    // ExchangeValues deals with them before it looks for a control.
    switch (target) {
    case FT::Visible: return &control.Visible;
    case FT::Enabled: return &control.Enabled;
    case FT::Sorted:
        // The control was found by its number, which does not prove its class. A mismatch gives
        // null and the value is skipped.
        if (auto* l = dynamic_cast<CKLNCtrlListBox*>(&control)) return &l->Sorted;
        return nullptr;
    case FT::MultiSelect:
        if (auto* l = dynamic_cast<CKLNCtrlListBox*>(&control)) return &l->MultiSelect;
        return nullptr;
    case FT::ListType:
        if (auto* l = dynamic_cast<CKLNCtrlListBox*>(&control)) return &l->ListType;
        return nullptr;
    case FT::IsHtml:
        if (auto* s = dynamic_cast<CKLNCtrlScrollingText*>(&control)) return &s->IsHTML;
        return nullptr;
    case FT::SpecifyType:
        if (auto* s = dynamic_cast<CKLNCtrlScrollingText*>(&control)) return &s->SpecifyType;
        return nullptr;
    case FT::BarStyle:
        if (auto* p = dynamic_cast<CKLNCtrlProgressBar*>(&control)) return &p->Style;
        return nullptr;
    case FT::XpStyle:
        if (auto* p = dynamic_cast<CKLNCtrlProgressBar*>(&control)) return &p->XPStyleBars;
        return nullptr;
    default: return nullptr;
    }
}

} // namespace

const ScreenFormSpec& GetScreenFormSpec(ScreenFormKind kind) {
    // Built on the first call and kept until the program ends, which is why a model can hold a
    // plain pointer to its spec.
    static const std::array<ScreenFormSpec, 8> specs = MakeScreenFormSpecs();
    return specs[static_cast<size_t>(kind)];
}

std::string TextFileFilter(int32_t format) {
    if (format == 0)
        return "Text Files (*.txt;*.text)|*.txt; *.txt|HTML Files (*.htm;*.html)|*.htm; *.html|All Files (*.*)|*.*||";
    return "HTML Files (*.htm;*.html)|*.htm; *.html|Text Files (*.txt;*.text)|*.txt; *.txt|All Files (*.*)|*.*||";
}

// On failure the caller's text is left untouched. A null text still loads the file and reports
// errors, but hands nothing back. Result 1 for a.txt gives "Error: The specified file: 'a.txt'
// could not be found."
std::string ImportTextFile(const std::string& winPath, std::string* text) {
    CTextFileLines file;
    const int result = file.Load(winPath);
    const char* what = nullptr;
    switch (result) {
    case 0:
        if (text) *text = file.GetText();
        return {};
    case 1: what = "could not be found."; break;
    case 2: what = "could not be opened."; break;
    case 3: what = "is to large to read."; break;
    default: what = "could not be read."; break;
    }
    return "Error: The specified file: '" + winPath + "' " + what;
}

CScreenFormModel::CScreenFormModel(ScreenFormKind kind, CKLNScreenBase* screen)
    : m_spec(&GetScreenFormSpec(kind)), m_screen(screen) {
    // Keeps m_values at the same index as the spec's values, which the lookups and the exchange
    // rely on. An initial value survives a load when the screen has no matching control.
    for (const FormValueSpec& v : m_spec->Values) m_values.push_back(v.Initial);
    m_texts.resize(m_spec->Texts.size());
}

int32_t& CScreenFormModel::Value(int32_t field) {
    for (size_t i = 0; i < m_spec->Values.size(); ++i)
        if (m_spec->Values[i].Field == field) return m_values[i];
    // Reset on each miss, so that something written to one unknown field does not show up in the
    // next. Unknown fields share this one variable, and nothing in it reaches the screen.
    m_dummyValue = 0;
    return m_dummyValue;
}

int32_t CScreenFormModel::GetValue(int32_t field) const {
    for (size_t i = 0; i < m_spec->Values.size(); ++i)
        if (m_spec->Values[i].Field == field) return m_values[i];
    // An unknown field reads as 0, the same as an unchecked box.
    return 0;
}

std::string& CScreenFormModel::Text(int32_t field) {
    for (size_t i = 0; i < m_spec->Texts.size(); ++i)
        if (m_spec->Texts[i].Field == field) return m_texts[i];
    // Cleared for the same reason as the dummy value: an earlier caller may have written to it.
    m_dummyText.clear();
    return m_dummyText;
}

const std::string& CScreenFormModel::GetText(int32_t field) const {
    // Static, because the returned reference must outlive the call.
    static const std::string none;
    for (size_t i = 0; i < m_spec->Texts.size(); ++i)
        if (m_spec->Texts[i].Field == field) return m_texts[i];
    return none;
}

void CScreenFormModel::ExchangeValues(bool save) {
    // Without a screen the page keeps its present values.
    if (!m_screen) return;
    const bool attributes =
        m_spec->Kind == ScreenFormKind::AttributesNav || m_spec->Kind == ScreenFormKind::AttributesProgress;
    if (attributes) {
        if (save) {
            // The ID goes out as it stands here; Save has cut it to the allowed length before.
            m_screen->Name = ScreenId;
        } else {
            // Taken on the first load only. Load runs this twice, and a load after a save would
            // otherwise make the edited name the initial ID and spoil the duplicate check.
            if (m_takeInitialId) {
                m_initialId = m_screen->Name;
                m_takeInitialId = false;
            }
            ScreenId = m_screen->Name;
        }
    }
    for (size_t i = 0; i < m_spec->Values.size(); ++i) {
        const FormValueSpec& spec = m_spec->Values[i];
        int32_t& value = m_values[i];
        if (spec.Target == FT::Banner) {
            // Choice 0 top, 1 side, 2 none; the screen's style 2, 1, 0.
            if (save) {
                // A choice of -1 (none) leaves the screen's style alone. Choice 0 is stored as
                // style 2, and loading style 2 gives choice 0 again.
                if (value >= 0 && value <= 2) m_screen->BannerStyle = 2 - value;
            } else if (m_screen->BannerStyle >= 0 && m_screen->BannerStyle <= 2) {
                value = 2 - m_screen->BannerStyle;
            }
            continue;
        }
        if (spec.Target == FT::ScreenChecked) {
            // On a screen of another class the value is neither read nor written.
            if (auto* licence = dynamic_cast<CKLNScreenLicenseAgreement*>(m_screen)) {
                if (save) licence->Checked = value;
                else value = licence->Checked;
            }
            continue;
        }
        // The remaining targets live in a control, found by its number on each pass, so no control
        // pointer is kept between exchanges.
        CKLNCtrlBase* control = m_screen->FindControlById(spec.ScreenControl);
        int32_t* field = control ? ControlField(*control, spec.Target) : nullptr;
        // When loading, the page value stays as it was; when saving, nothing is changed.
        if (!field) continue;
        if (save) *field = value;
        else value = *field;
    }
}

void CScreenFormModel::LoadFields() { ExchangeValues(false); }
void CScreenFormModel::SaveFields() { ExchangeValues(true); }

// On failure the texts already held stay as they are.
bool CScreenFormModel::LoadTexts(const CKLNLanguageMap* language) {
    if (!language || !m_screen) return false;
    // List and language must be set before the loop, since GetMessage is given only the message
    // ID. The earlier selection is not put back, so the store stays on this language afterwards.
    m_screen->MsgStore.SetLanguageList(&m_screen->Languages);
    m_screen->MsgStore.SelectLanguage(language->Primary, language->Secondary);
    for (size_t i = 0; i < m_texts.size(); ++i) m_texts[i] = m_screen->MsgStore.GetMessage(m_spec->Texts[i].MessageId);
    return true;
}

bool CScreenFormModel::SaveTexts(const CKLNLanguageMap* language) {
    if (!language || !m_screen) return false;
    m_screen->MsgStore.SetLanguageList(&m_screen->Languages);
    m_screen->MsgStore.SelectLanguage(language->Primary, language->Secondary);
    // Writes every text of the page, including empty ones and those of fields the rules have
    // disabled.
    for (size_t i = 0; i < m_texts.size(); ++i) m_screen->MsgStore.SetMessage(m_spec->Texts[i].MessageId, m_texts[i]);
    return true;
}

void CScreenFormModel::Load(const CKLNLanguageMap* language) {
    LoadFields();
    // The result is dropped on purpose of the flow: without a language the values are still
    // loaded.
    LoadTexts(language);
    LoadFields();
}

void CScreenFormModel::Save(const CKLNLanguageMap* language) {
    // Must come before SaveFields, which copies the ID into the screen's name. An ID of 300
    // characters is cut to its first 255. No duplicate check happens here; CheckScreenId has to be
    // asked beforehand.
    if (ScreenId.size() > kMaxScreenIdLength) ScreenId.resize(kMaxScreenIdLength);
    SaveFields();
    SaveTexts(language);
    SaveFields();
}

bool CScreenFormModel::IsFieldEnabled(int32_t field) const {
    // The first rule for the field decides, and a field without a rule is enabled. On the licence
    // page, 1543 at 0 enables 1545 and disables 1084; the answer changes as soon as the page's
    // value does, before any save.
    for (const FormEnableRule& rule : m_spec->EnableRules)
        if (rule.Field == field) return GetValue(rule.ValueField) == rule.Equals;
    return true;
}

std::string CScreenFormModel::GetHelpTopic() const {
    if (!m_screen) return {};
    // Other pages have a fixed topic in their spec. The attributes pages leave theirs empty there,
    // because one page serves many screen types.
    if (m_spec->Kind != ScreenFormKind::AttributesNav && m_spec->Kind != ScreenFormKind::AttributesProgress)
        return m_spec->HelpTopic;
    // Keyed by the screen's type: 120 gives EDIT_FIELD_ATTRIBUTES, and a type not in the map gives
    // an empty topic.
    static const std::map<uint32_t, std::string> topics{
        {100, "STATIC_TEXT_ATTRIBUTES"},     {105, "SCROLLING_TEXT_ATTRIBUTES"},
        {120, "EDIT_FIELD_ATTRIBUTES"},      {125, "LICENSE_AGREEMENT_ATTRIBUTES"},
        {135, "RADIO_BUTTONS_ATTRIBUTES"},   {140, "COMBO_BOXES_ATTRIBUTES"},
        {150, "CHECK_BOXES_ATTRIBUTES"},     {160, "LIST_BOX_ATTRIBUTES"},
        {165, "BUTTONS_ATTRIBUTES"},         {170, "CUSTOM_ATTRIBUTES"},
        {130, "PROGRESS_BARS_ATTRIBUTES"},   {155, "SCROLLING_TEXT_PROGRESS_ATTRIBUTES"},
    };
    const auto it = topics.find(m_screen->Type);
    return it == topics.end() ? std::string() : it->second;
}

std::string CScreenFormModel::CheckScreenId(const std::string& typed) const {
    // The unchanged ID must pass before the search, since Names also holds the edited screen's own
    // ID. With initial ID A and names A and B, typing A is accepted and B gets the warning. No
    // check is made before the first load, when the initial ID is still empty.
    if (!Names || m_initialId.empty() || typed == m_initialId) return {};
    // Names are compared exactly, so IDs that differ only in case count as different.
    for (const std::string& name : *Names)
        if (name == typed)
            return m_spec->Kind == ScreenFormKind::AttributesProgress
                       ? "That Screen ID has already been used during this screen stage."
                       : "That Screen ID is already in use.";
    return {};
}
