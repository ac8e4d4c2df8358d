#pragma once
// Scroll-bar arithmetic of the screen editor: a document larger than the
// window gets bars whose page is the visible extent; positions are kept so
// that the document's far edge can just be reached. The window is reached
// through IScrollTarget, so the rules run without a display.

#include <cstdint>

class CEditorScrollHelper {
public:
    enum Axis : int32_t { kHorz = 0, kVert = 1 };
    // The scroll request codes of a bar.
    enum Code : int32_t {
        kLineUp = 0,
        kLineDown = 1,
        kPageUp = 2,
        kPageDown = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kTop = 6,
        kBottom = 7,
        kEndScroll = 8,
    };
    static constexpr int32_t kLineStep = 60;

    struct Bar {
        int32_t min = 0;
        int32_t max = 0;
        int32_t page = 0;
        int32_t pos = 0;
    };

    // The window the helper drives.
    class IScrollTarget {
    public:
        virtual ~IScrollTarget() = default;
        virtual bool Exists() const = 0;
        // The client size as it is now (without bars when none are shown).
        virtual void GetClientSize(int32_t& width, int32_t& height) const = 0;
        // Whether a bar is shown now (it takes room from the client area).
        virtual bool HasBar(Axis axis) const = 0;
        virtual int32_t BarExtent(Axis axis) const = 0;  // the bar's thickness
        virtual void SetBar(Axis axis, const Bar& bar) = 0;
        virtual int32_t GetBarPos(Axis axis) const = 0;
        virtual int32_t GetTrackPos(Axis axis) const = 0;
        // Moves the window contents (child windows too) by (dx, dy).
        virtual void ScrollContents(int32_t dx, int32_t dy) = 0;
    };

    void Attach(IScrollTarget* target) { m_target = target; }
    void Detach() { m_target = nullptr; }
    IScrollTarget* GetTarget() const { return m_target; }

    // Stores the size and, when the window exists, refreshes the bars.
    void SetDocumentSize(int32_t width, int32_t height);
    // Sets both bars from the client size, the document size and the
    // position, scaling the position when the page changed, and scrolls the
    // contents by what the positions moved.
    void Refresh();
    // One scroll request of a bar; other codes are ignored. Returns the
    // change of position.
    int32_t OnScroll(Axis axis, int32_t code);

    int32_t GetPage(Axis a) const { return m_page[a]; }
    int32_t GetDocument(Axis a) const { return m_doc[a]; }
    int32_t GetPos(Axis a) const { return m_pos[a]; }

private:
    IScrollTarget* m_target = nullptr;
    int32_t m_page[2] = {0, 0};
    int32_t m_doc[2] = {0, 0};
    int32_t m_pos[2] = {0, 0};
};
