#pragma once
// The style page without its window: the grid's items over one CStyleData
// (captions, kinds, parents, the fields they edit), their read-only states
// by the override and the custom colour and font switches, the offset
// lines, the change of the override (bare image names made paths into the
// project theme's folder, the theme's style copied back when cleared), the
// choice of an image file in screen and theme mode, and the help topics.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CKLNScreenBase;
class CQXFont;
class CStyleData;

enum class StyleItemKind { Category, Check, Color, Font, Number, Image, OffsetLine };

struct StyleItemSpec {
    int32_t Id = 0;
    int32_t Parent = -1;  // -1: top level
    std::string Caption;
    StyleItemKind Kind = StyleItemKind::Category;
};

class CStylePageModel {
public:
    static constexpr int32_t kUseCustomColors = 1;
    static constexpr int32_t kUseCustomFonts = 18;

    // The items in display order.
    static const std::vector<StyleItemSpec>& Items();
    static const StyleItemSpec* FindItem(int32_t id);

    // style: the data edited (not owned); screen: the edited screen (screen
    // mode) or the sample screen (theme mode); either may be null.
    CStylePageModel(CStyleData* style, CKLNScreenBase* screen, bool themeMode, std::string themeFolder = {});

    bool IsThemeMode() const { return m_themeMode; }
    CStyleData* Style() const { return m_style; }

    // The fields behind an item; null when the item has none of that kind.
    int32_t* IntField(int32_t id) const;
    uint32_t* ColorField(int32_t id) const;
    CQXFont* FontField(int32_t id) const;
    std::string* ImageField(int32_t id) const;
    // "%d, %d, %d, %d" of an offsets line (33, 38, 43).
    std::string OffsetLine(int32_t id) const;
    // The offsets line a number item belongs to; 0 for none.
    static int32_t OffsetLineOf(int32_t id);

    // The override flag: the screen's in screen mode, always set in theme
    // mode.
    bool GetOverride() const;
    // Screen mode: stores the flag. Set: bare image names that name no file
    // beside the program become paths into the project theme's folder.
    // Cleared: the screen's style becomes a copy of the theme's. No theme:
    // nothing but the flag. True when the style was replaced (the grid is
    // then built again).
    bool ApplyOverride(bool on, const CStyleData* themeStyle, const std::string& projectThemeFolder,
                       const std::string& programFolder);
    // Read-only without the override; colours without the custom colours,
    // fonts without the custom fonts.
    bool IsItemReadOnly(int32_t id) const;

    // The chosen image file (Windows form) as the item stores it: screen
    // mode the full path; theme mode the bare name of a file inside the
    // theme's folder, else what askCopy answers: yes copies the file into
    // the folder and stores its name, no stores the full path. A failed
    // copy reports "Failed to copy file: %s" and keeps the full path.
    std::string ImageChoiceValue(const std::string& chosen, const std::function<bool()>& askCopy,
                                 const std::function<void(const std::string&)>& reportError) const;
    static constexpr const char* kCopyQuestion =
        "The selected image file is not located in the theme's folder. Would you like to copy it to and "
        "reference it from the theme's folder? Select No to reference it from its current location.";
    static constexpr const char* kImageFilter =
        "All Graphic Files|*.bmp; *.gif; *.jpg; *.pcx; *.png; *.tga; *.tif|Microsoft Bitmap (*.bmp)|*.bmp|Graphics "
        "Interchange Format (*.gif)|*.gif|JPG Images (*.jpg;*.jpeg)|*.jpg; *.jpeg|ZSoft Paintbrush (*.pcx)|*.pcx|"
        "Portable Network Graphics (*.png)|*.png|Truevision (*.tga)|*.tga|Aldus Corporation format TIFF "
        "(*.tif)|*.tif|All Files (*.*)|*.*||";

    // Whether a change of the item makes the screen's preview pictures
    // stale (the images, the fill flag).
    static bool TouchesPictures(int32_t id);

    // Theme mode "THEME_PROPERTIES"; screen mode by the screen's type;
    // empty without a screen or for another type.
    std::string GetHelpTopic() const;

private:
    CStyleData* m_style;
    CKLNScreenBase* m_screen;
    bool m_themeMode;
    std::string m_themeFolder;
};
