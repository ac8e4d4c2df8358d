// The check trees, the build-configuration windows and the target-OS tree.
#include "tests/ui/UiTestSupport.h"

#include "tests/controls/ListTestRecord.h"
#include "controls/ui/CheckTreeCtrl.h"
#include "controls/ui/UiEvents.h"
#include "platform/Services.h"
#include "project/BuildConfig.h"
#include "project/ui/BuildConfigWindows.h"
#include "project/ui/OSConditionTreeWnd.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace qvtest;
using namespace qv::platform;

namespace {

// Puts the check trees, the configuration combo box and the constants list into a real frame, and
// runs the name dialog modally. The tree tests act by click, space key or direct call, then
// compare the model's check state with the picture the window shows and with the names or mask
// read back. In the pictures 1 is an empty box, 2 a checked one and 3 a mixed one. Changes are
// seen through a model that records its hook calls or through messages caught on the parent panel.
// Tests that show a window end with Close, while the data lent to that window still exists.
class CountingTree : public CSimpleCheckTree {
public:
    void OnCheckStateChanged(TreeItem item) override { changed.push_back(item); }
    // One entry for each hook call, in order, so the size tells how often it ran and the last
    // entry for which item.
    std::vector<TreeItem> changed;
};

class CheckTreeTest : public UiTest {
protected:
    // The sizer makes the window fill the frame, and the wait makes sure it is on screen before a
    // test asks for item positions or clicks. It hands back the same pointer, so a window can be
    // created and shown in one expression; the frame owns it as its parent.
    template <class W>
    W* Show(W* window) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(window, 1, wxEXPAND);
        frame_->SetSizer(sizer);
        frame_->Layout();
        frame_->Show();
        frame_->Raise();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return one.
        EXPECT_TRUE(WaitFor([&] { return window->IsShownOnScreen(); }));
        PumpUi();
        return window;
    }
    // A point on the item's state picture, and one on its text.
    bool StatePoint(wxTreeCtrl* tree, const wxTreeItemId& id, wxPoint& p) {
        wxRect row;
        // Fails for an item that is not visible; p is then left as it was.
        if (!tree->GetBoundingRect(id, row, false)) return false;
        // Walks along the middle of the row one pixel at a time until the tree itself reports this
        // item's state picture, so no indent or picture width is assumed here.
        for (int x = 0; x < row.GetRight() + 40; ++x) {
            int flags = 0;
            const wxPoint q(x, row.y + row.height / 2);
            if (tree->HitTest(q, flags) == id && (flags & wxTREE_HITTEST_ONITEMSTATEICON)) {
                // The first hit is the picture's left edge; six pixels further is well inside it.
                // A first hit at x = 20 gives 26.
                p = wxPoint(x + 6, q.y);
                return true;
            }
        }
        return false;
    }
    // For an item that is on screen only: the rectangle is used as it comes. Asking for the text
    // alone keeps the point off the state picture, where a click would change the check.
    wxPoint TextPoint(wxTreeCtrl* tree, const wxTreeItemId& id) {
        wxRect text;
        tree->GetBoundingRect(id, text, true);
        return wxPoint(text.x + text.width / 2, text.y + text.height / 2);
    }
    void Close() {
        // A top-level window is deleted later, from the event loop; the pumping lets that happen
        // before the test's own objects go.
        frame_->Destroy();
        PumpUi();
    }

    // The framework makes a new fixture object for each test, so each one starts with a frame of
    // its own.
    wxFrame* frame_ = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(40, 40), wxSize(420, 520));
};

TEST_F(CheckTreeTest, RealClicksOnTheStatePictureAndOnTheText) {
    auto model = std::make_unique<CountingTree>();
    // Taken before the move: the window owns the model from then on, and this pointer is good
    // until Close.
    CountingTree* m = model.get();
    auto* tree = Show(new CTriStateCheckTreeWnd(frame_, wxID_ANY, std::move(model)));
    const TreeItem a = tree->InsertCheckItem("Alpha", 0);
    const TreeItem b = tree->InsertCheckItem("Beta", 3);
    EXPECT_EQ(tree->GetItemState(tree->GetWxItem(a)), 1);  // state 0 shows an empty box
    EXPECT_EQ(tree->GetItemState(tree->GetWxItem(b)), 3);
    // Beta is selected first, so that a click on Alpha's box which moved the selection would be
    // noticed.
    tree->SelectItem(tree->GetWxItem(b));
    PumpUi();
    wxPoint box;
    ASSERT_TRUE(StatePoint(tree, tree->GetWxItem(a), box));
    ClickAt(tree, box.x, box.y);
    ASSERT_TRUE(WaitFor([&] { return m->changed.size() == 1; }));
    EXPECT_EQ(m->GetCheckState(a), 2);
    EXPECT_EQ(tree->GetItemState(tree->GetWxItem(a)), 2);
    EXPECT_EQ(tree->GetSelection(), tree->GetWxItem(b));  // a click on a box selects nothing
    EXPECT_EQ(m->GetSelectedItem(), b);
    // A mixed item: checked, the hook once.
    ASSERT_TRUE(StatePoint(tree, tree->GetWxItem(b), box));
    ClickAt(tree, box.x, box.y);
    ASSERT_TRUE(WaitFor([&] { return m->changed.size() == 2; }));
    EXPECT_EQ(m->changed.back(), b);
    EXPECT_EQ(tree->GetItemState(tree->GetWxItem(b)), 2);
    // On the text: selected, no change.
    const wxPoint text = TextPoint(tree, tree->GetWxItem(a));
    ClickAt(tree, text.x, text.y);
    ASSERT_TRUE(WaitFor([&] { return tree->GetSelection() == tree->GetWxItem(a); }));
    EXPECT_EQ(m->GetSelectedItem(), a);
    EXPECT_EQ(m->changed.size(), 2u);
    EXPECT_EQ(m->GetCheckState(a), 2);
    // The plain tree gives the space key no meaning.
    wxUIActionSimulator sim;
    // Alpha is selected and checked at this point, so a space that toggled it would add a third
    // entry to the list.
    sim.Char(WXK_SPACE);
    PumpUi();
    EXPECT_EQ(m->changed.size(), 2u);
    Close();
}

// The order matters to the tests, which use the indexes: Default 0, Lite 1, Full 2. Each gets one
// constant made from its name, so Lite has "#N_Lite#" with the value "vLite".
std::unique_ptr<CBuildConfigList> ThreeConfigs() {
    auto list = std::make_unique<CBuildConfigList>();
    for (const char* name : {"Default", "Lite", "Full"}) {
        auto c = std::make_unique<CBuildConfig>();
        c->Name = name;
        c->Vars.push_back(std::make_unique<CBCVar>(std::string("#N_") + name + "#", std::string("v") + name));
        list->Configs.push_back(std::move(c));
    }
    return list;
}

TEST_F(CheckTreeTest, BuildConfigTreeClickAndSpaceCascade) {
    auto configs = ThreeConfigs();
    // Two of the three names start checked, which is why the root shows as mixed and Full as
    // empty.
    auto* tree = Show(new CBuildConfigCheckTreeWnd(frame_, wxID_ANY, configs.get(), {"Default", "Lite"}));
    CBuildConfigCheckTree& m = tree->Tree();
    const TreeItem root = m.RootItem;
    const TreeItem full = m.GetChildren(root)[2];
    EXPECT_EQ(tree->GetItemText(tree->GetWxItem(root)), "All Build Configurations");
    EXPECT_TRUE(tree->IsExpanded(tree->GetWxItem(root)));
    EXPECT_EQ(tree->GetItemState(tree->GetWxItem(root)), 3);
    EXPECT_EQ(tree->GetItemState(tree->GetWxItem(full)), 1);
    wxPoint box;
    ASSERT_TRUE(StatePoint(tree, tree->GetWxItem(full), box));
    ClickAt(tree, box.x, box.y);
    ASSERT_TRUE(WaitFor([&] { return m.GetCheckState(full) == 2; }));
    // Full was the last one missing, so checking it turns the root from mixed to checked.
    EXPECT_EQ(tree->GetItemState(tree->GetWxItem(root)), 2);
    // With everything checked the answer is the single name "All", not the three names.
    EXPECT_EQ(tree->GetCheckedConfigs(), ConfigNameSet{"All"});
    // The space bar on the selected root: unchecked with every child.
    const wxPoint text = TextPoint(tree, tree->GetWxItem(root));
    ClickAt(tree, text.x, text.y);
    ASSERT_TRUE(WaitFor([&] { return m.GetSelectedItem() == root; }));
    tree->SetFocus();
    wxUIActionSimulator sim;
    sim.Char(WXK_SPACE);
    // The root was fully checked, so the space clears it, and the children have to follow.
    ASSERT_TRUE(WaitFor([&] { return m.GetCheckState(root) == 1; }));
    for (TreeItem c : m.GetChildren(root)) EXPECT_EQ(tree->GetItemState(tree->GetWxItem(c)), 1);
    EXPECT_TRUE(tree->GetCheckedConfigs().empty());
    Close();
}

TEST_F(CheckTreeTest, TreeWithoutConfigurationsShowsOnlyItsRoot) {
    auto* tree = Show(new CBuildConfigCheckTreeWnd(frame_, wxID_ANY, nullptr));
    // A null list is allowed, and the count includes the root itself.
    EXPECT_EQ(tree->GetCount(), 1u);
    Close();
}

TEST_F(CheckTreeTest, OSTreeMaskSpaceAndExpandedState) {
    auto* tree = Show(new COSConditionTreeWnd(frame_, wxID_ANY));
    COSConditionTreeCtrl& m = tree->Tree();
    EXPECT_EQ(tree->GetCount(), 72u);
    OSConditionMask mask(16, 0);
    mask[1] = 0xE0;  // Windows 98 SE only
    tree->SetMask(mask);
    const TreeItem w98 = m.GetOSItem(2);
    EXPECT_EQ(tree->GetItemState(tree->GetWxItem(m.GetRootItem())), 3);
    EXPECT_EQ(tree->GetItemState(tree->GetWxItem(w98)), 3);
    EXPECT_EQ(tree->GetItemState(tree->GetWxItem(m.GetChildren(w98)[1])), 2);
    // Reading the mask back without any change in between must give the byte that was set.
    EXPECT_EQ(tree->GetMask(OSConditionMask(16, 0))[1], 0xE0);
    // Space on the partly checked item checks it and its children.
    tree->Expand(tree->GetWxItem(m.GetRootItem()));
    tree->SelectItem(tree->GetWxItem(w98));
    // The space acts on the selected item of the focused window, so both are settled before the
    // key is sent.
    tree->SetFocus();
    PumpUi();
    wxUIActionSimulator sim;
    sim.Char(WXK_SPACE);
    ASSERT_TRUE(WaitFor([&] { return m.GetCheckState(w98) == 2; }));
    for (TreeItem c : m.GetChildren(w98)) EXPECT_EQ(tree->GetItemState(tree->GetWxItem(c)), 2);
    // Checking the rest of the item adds the bit 0x10: 0xE0 becomes 0xF0.
    EXPECT_EQ(tree->GetMask(OSConditionMask(16, 0))[1], 0xF0);
    // The expanded state: what the window shows is saved and restored.
    tree->Expand(tree->GetWxItem(w98));
    std::vector<uint8_t> bytes;
    tree->SaveExpandedState(bytes);
    // One byte for each of the 72 items, the same number as GetCount gave above.
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(bytes[0], 0x20);
    // Everything is closed first, so that an open item afterwards can only come from the restored
    // bytes.
    tree->CollapseAll();
    tree->RestoreExpandedState(bytes);
    EXPECT_TRUE(tree->IsExpanded(tree->GetWxItem(w98)));
    Close();
}

TEST_F(CheckTreeTest, ComboAndConstantsTellTheParent) {
    auto configs = ThreeConfigs();
    auto* panel = new wxPanel(frame_);
    std::vector<std::pair<uint32_t, uintptr_t>> messages;
    // Number 79 is not expected in this test, but as it is caught too, a stray one would upset the
    // message counts below.
    for (uint32_t msg : {kWindowMessageBase + 78, kWindowMessageBase + 79, kWindowMessageBase + 115,
                         kWindowMessageBase + 116})
        BindWindowMessage(panel, msg, [&messages](CWindowMessageEvent& e) {
            messages.push_back({e.GetMessage(), e.GetWParam()});
        });
    auto* combo = new CBuildConfigComboBoxWnd(panel, 1, configs.get(), wxPoint(0, 0));
    auto* list = new CBuildConfigConstantsListWnd(panel, 2, wxPoint(0, 40), wxSize(300, 200));
    Show(panel);
    EXPECT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetSelection(), 0);
    // The combo box ignores case, so "FULL" finds Full at 2; an unknown name falls back to the
    // first entry.
    combo->SelectConfigByName("FULL");
    EXPECT_EQ(combo->GetSelection(), 2);
    combo->SelectConfigByName("none");
    EXPECT_EQ(combo->GetSelection(), 0);
    // One message for each of the two selections, there without any pumping, so they arrive during
    // the calls. Had creating the combo box sent one, the count would be higher.
    ASSERT_EQ(messages.size(), 2u);
    // The message carries the address of the configuration now selected, here Default after the
    // fallback.
    EXPECT_EQ(messages[1], std::make_pair(kWindowMessageBase + 78, reinterpret_cast<uintptr_t>(configs->Configs[0].get())));
    list->SetConfig(configs->Configs[1].get());
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 0), "#N_Lite#");
    EXPECT_EQ(list->GetItemText(0, 1), "vLite");
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Cleared after the row is selected, so that only what the next two calls send is counted.
    messages.clear();
    list->PullSelection();
    list->Model().OnLeftDoubleClick();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::make_pair(kWindowMessageBase + 115, uintptr_t{0}));
    EXPECT_EQ(messages[1].first, kWindowMessageBase + 116);
    Close();
}

TEST_F(CheckTreeTest, NameDialogRefusesEmptyAndTakenNames) {
    frame_->Destroy();
    auto configs = ThreeConfigs();
    RecordingServices rec;
    // The dialog's notices are recorded instead of shown, so a refused OK returns at once with
    // nobody there to answer.
    ScopedServices scope(&rec);
    CBuildConfigNameDialog dlg(nullptr, configs.get());
    dlg.Name = "Lite";
    std::vector<std::string> shown;
    // ShowModal does not return until the dialog ends, so the steps are queued beforehand and run
    // inside its loop. The locals they refer to stay alive, as the test waits in ShowModal
    // meanwhile.
    wxTheApp->CallAfter([&] {
        EXPECT_EQ(dlg.GetTitle(), "Build Configuration Name");
        EXPECT_EQ(dlg.GetNameEdit()->GetValue(), "Lite");
        EXPECT_EQ(dlg.GetNameEdit()->GetId(), 1277);
        dlg.GetNameEdit()->SetValue("");
        dlg.OnOK();
        dlg.GetNameEdit()->SetValue("Full");
        dlg.OnOK();
        shown.push_back(dlg.GetNameEdit()->GetValue().utf8_string());  // back to the initial name
        dlg.GetNameEdit()->SetValue("default");  // another case: not taken
        dlg.OnOK();
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_EQ(dlg.Name, "default");
    EXPECT_EQ(shown, std::vector<std::string>{"Lite"});
    // Two refusals, two notices: the empty name, then "Full". The accepted "default" adds none,
    // since names are compared here with their case.
    ASSERT_EQ(rec.prompts.size(), 2u);
    EXPECT_EQ(rec.prompts[0].text, "The name cannot be empty.");
    EXPECT_EQ(rec.prompts[1].text, "A build configuration with that name already exists. Choose a different name.");
    EXPECT_EQ(rec.prompts[1].caption, "Notice");
}

} // namespace
