#pragma once
// The exchange of the form-type screen pages with their screen: licence
// agreement, list box, the two attributes pages, static text, scrolling
// text, scrolling text progress and progress bars. A page holds one value
// per choice (check box, radio group) and one text per text field; values
// go to and come from the screen's controls and fields, texts to and from
// the screen's messages in the language the page shows. Controls the
// screen lacks are skipped both ways; without a screen nothing is
// exchanged.
//
// Texts keep the messages' CR LF; the windows convert at their edge.

#include <cstdint>
#include <string>
#include <vector>

class CKLNLanguageMap;
class CKLNScreenBase;

enum class ScreenFormKind {
    License,
    ListBox,
    AttributesNav,
    AttributesProgress,
    StaticText,
    ScrollingText,
    ScrollingTextProgress,
    ProgressBars
};

// Where a value lives in the screen.
enum class FormTarget {
    Visible,
    Enabled,
    Sorted,
    MultiSelect,
    ListType,
    IsHtml,
    SpecifyType,
    BarStyle,
    XpStyle,
    ScreenChecked,  // the licence screen's preselected choice
    Banner          // the banner choice 0 top, 1 side, 2 none
};

struct FormValueSpec {
    int32_t Field = 0;          // the page control (the first of a radio group)
    int32_t ScreenControl = 0;  // 0: a field of the screen itself
    FormTarget Target = FormTarget::Visible;
    int32_t Initial = 0;
};

struct FormTextSpec {
    int32_t Field = 0;
    std::string MessageId;
    std::string Label;
    bool MultiLine = false;
};

// A field enabled only while a value equals a given one.
struct FormEnableRule {
    int32_t Field = 0;
    int32_t ValueField = 0;
    int32_t Equals = 1;
};

struct ScreenFormSpec {
    ScreenFormKind Kind;
    std::string HelpTopic;  // the attributes pages take theirs by screen type
    std::vector<FormValueSpec> Values;
    std::vector<FormTextSpec> Texts;  // in exchange order
    std::vector<FormEnableRule> EnableRules;
};

const ScreenFormSpec& GetScreenFormSpec(ScreenFormKind kind);

// Page field numbers of the attributes pages (theirs are not numbered by
// the dialog templates): the ID edit, the banner radio group, each button's
// Enabled and Visible boxes and the text edits.
namespace attributes_fields {
constexpr int32_t kScreenId = 2100;
constexpr int32_t kBanner = 2101;
constexpr int32_t kTitle = 2110;
constexpr int32_t kHeading = 2111;
constexpr int32_t kSubheading = 2112;
// Button b (0 Next, 1 Back, 2 Cancel, 3 Help): text 2120 + b, Enabled
// 2130 + b, Visible 2140 + b.
constexpr int32_t kButtonText = 2120;
constexpr int32_t kButtonEnabled = 2130;
constexpr int32_t kButtonVisible = 2140;
} // namespace attributes_fields

// The file-open filters of Browse and Import: text files first for plain
// text (format 0), HTML files first otherwise (also with no choice, -1).
std::string TextFileFilter(int32_t format);

// Reads a whole text file for Import. Empty on success (text set), else the
// message to show, with the path in it.
std::string ImportTextFile(const std::string& winPath, std::string* text);

class CScreenFormModel {
public:
    CScreenFormModel(ScreenFormKind kind, CKLNScreenBase* screen);

    const ScreenFormSpec& Spec() const { return *m_spec; }
    CKLNScreenBase* Screen() const { return m_screen; }

    // The page's value or text of a field; a dummy for an unknown one.
    int32_t& Value(int32_t field);
    int32_t GetValue(int32_t field) const;
    std::string& Text(int32_t field);
    const std::string& GetText(int32_t field) const;

    // Values from the screen (the attributes pages: also the ID, the initial
    // ID on the first load, the banner choice).
    void LoadFields();
    void SaveFields();
    // Texts of the language; false (nothing exchanged) without a language
    // or a screen.
    bool LoadTexts(const CKLNLanguageMap* language);
    bool SaveTexts(const CKLNLanguageMap* language);
    // The whole exchange: fields, texts, fields again.
    void Load(const CKLNLanguageMap* language);
    void Save(const CKLNLanguageMap* language);

    // Whether a field is enabled by the page's rules.
    bool IsFieldEnabled(int32_t field) const;

    // The help topic: by the screen's type on the attributes pages; empty
    // without a screen or for a type without one.
    std::string GetHelpTopic() const;

    // ---- The attributes pages.
    std::string ScreenId;
    // The IDs of the screens of the same list (the edited one's included);
    // null: no duplicate check.
    const std::vector<std::string>* Names = nullptr;
    const std::string& GetInitialId() const { return m_initialId; }
    // The duplicate check on leaving and on OK: empty when the ID may be
    // kept, else the warning's text.
    std::string CheckScreenId(const std::string& typed) const;
    static constexpr size_t kMaxScreenIdLength = 255;

private:
    void ExchangeValues(bool save);

    const ScreenFormSpec* m_spec;
    CKLNScreenBase* m_screen;
    std::vector<int32_t> m_values;
    std::vector<std::string> m_texts;
    std::string m_initialId;
    bool m_takeInitialId = true;
    int32_t m_dummyValue = 0;
    std::string m_dummyText;
};
