#pragma once

#include "content/MContent.h"
#include "core/MControl.h"
#include "mask/MAlphaMask.h"
#include "threads/MLock.h"

// The base of every control that shows one piece of content (a text, STML,
// an image, a standard icon or bitmap, a mask in a style colour) with its
// border, alignment and font, or a text turned a quarter round (vertical
// text). The content and the vertical-text fields live under ContentLock,
// so any thread may replace them (SetContent, SetVerticalText) while the
// GUI thread measures and paints. SetContent invalidates while it holds the
// content lock: the content lock is always taken before the painting lock.
class MControlContent : public MControl
{
public:
    // Bits of SizeFromContent.
    enum SizeBit : unsigned char
    {
        WidthFromContent = 1,
        HeightFromContent = 2
    };

    MControlContent(MControl& parent, MStringT<60> const& id, MContent const& content);
    ~MControlContent() override;

    // MControl::LoadDefinition, then the content's attributes (no lock: GUI
    // thread while nobody else changes the content).
    void LoadDefinition(MXmlItem& item) override;
    // MControl's, then the vertical text mask is emptied, so that the next
    // paint renders it with the new style's font.
    void DeInitializeStyle() override;
    // The content's size (its minimal one for a plastic control) for the
    // axes that SizeFromContent names; the others stay as given.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    // The content's width for a height (axis true) or height for a width.
    int GetPlasticClientSize(char axis, int size) override;
    // The style's background above "nobackground"; for "empty" and
    // "nobackground" with PaintInverted a fill in the contrast of "shape",
    // else nothing. True: Paint follows.
    bool PaintBackground(MDrawer& drawer) override;
    // The content into the client rectangle, cut to the drawer's clip, with
    // Opacity; the clip is restored afterwards.
    void Paint(MDrawer& drawer) override;

    // Called with the stored content after SetContent; nothing here.
    virtual void InitContent(MContent& content);
    // The content to measure (drawer null, size (0, 0)) or paint (the
    // client size): a shared copy of the stored one, under the lock.
    virtual MContent GetContent(MDrawer* drawer, MVector2DT<int> const& size);
    // The stored content itself, unlocked.
    virtual MContent& GetContentRef();

    // Shares content, calls InitContent and invalidates the control, all
    // under the content lock.
    void SetContent(MContent const& content);
    // The same without the repaint: shares content and calls InitContent
    // under the content lock.
    void SetContentUnsafe(MContent const& content);
    // A centred one-line label: layout ratio x 100, placement
    // "center,center", text flags 25 on a private copy of the content.
    void SetCenteredLabel();
    // Stores the text and direction and empties the mask; no invalidation.
    void SetVerticalText(MStringT<60> text, char direction);
    // Renders a pending vertical text once into the mask, which then
    // replaces the content in the "shape" colour.
    void PreparePainting();

    // The contrast of a colour: black for a bright one (largest component
    // 128 or more), the colour scaled up to a largest component of 255 for
    // a dark one, white for black; alpha kept.
    static MColor Contrast(MColor color);

    MContent Content;
    MLock ContentLock;
    MStringT<60> VerticalText;
    MAlphaMask VerticalTextMask;
    signed char VerticalTextDirection = 1;
    unsigned char SizeFromContent = WidthFromContent | HeightFromContent;
    unsigned char Opacity = 255;
};
