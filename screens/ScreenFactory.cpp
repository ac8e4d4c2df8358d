// CreateScreenByType: the class of every screen type code that has one.

#include "screens/KLNScreenBase.h"
#include "screens/KLNScreenButtons.h"
#include "screens/KLNScreenCheckBoxes.h"
#include "screens/KLNScreenComboBoxes.h"
#include "screens/KLNScreenCustom.h"
#include "screens/KLNScreenEditFields.h"
#include "screens/KLNScreenLicenseAgreement.h"
#include "screens/KLNScreenListBox.h"
#include "screens/KLNScreenProgressBars.h"
#include "screens/KLNScreenRadioButtons.h"
#include "screens/KLNScreenScrollingText.h"
#include "screens/KLNScreenScrollingTextProgress.h"
#include "screens/KLNScreenStaticText.h"

#include <new>

// Makes the screen object for a type code and hands it over as a base-class pointer that the
// caller owns. Each listed code builds a fresh object with its class's default constructor, so a
// new screen class can be made here only once it has a case and its header above. Null answers
// both an unknown code and a lack of memory, so callers must test the result and cannot tell the
// two apart.
std::unique_ptr<CKLNScreenBase> CreateScreenByType(uint32_t type) {
    try {
        switch (type) {
        case kScreenStaticText: return std::make_unique<CKLNScreenStaticText>();
        case kScreenScrollingText: return std::make_unique<CKLNScreenScrollingText>();
        case kScreenEditFields: return std::make_unique<CKLNScreenEditFields>();
        case kScreenLicenseAgreement: return std::make_unique<CKLNScreenLicenseAgreement>();
        case kScreenProgressBars: return std::make_unique<CKLNScreenProgressBars>();
        case kScreenRadioButtons: return std::make_unique<CKLNScreenRadioButtons>();
        case kScreenComboBoxes: return std::make_unique<CKLNScreenComboBoxes>();
        case kScreenCheckBoxes: return std::make_unique<CKLNScreenCheckBoxes>();
        case kScreenScrollingTextProgress: return std::make_unique<CKLNScreenScrollingTextProgress>();
        case kScreenListBox: return std::make_unique<CKLNScreenListBox>();
        case kScreenButtons: return std::make_unique<CKLNScreenButtons>();
        case kScreenCustom: return std::make_unique<CKLNScreenCustom>();
        default: return nullptr;
        }
    } catch (const std::bad_alloc&) {
        // Other exceptions from a constructor pass through to the caller.
        return nullptr;
    }
}
