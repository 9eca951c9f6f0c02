#pragma once

#include "controls/MControlContent.h"

// A passive text or image: type "static", painted at opacity 180, never a
// tab stop, not repainted for focus or press and showing its parent's
// cursor. Stretches horizontally only when stretch is set.
class MStatic : public MControlContent
{
public:
    MStatic(MControl& parent, MStringT<60> const& id, MContent const& content, char stretch);
    ~MStatic() override;
};

// A caption placed beside another control: a static that never stretches
// (both layout ratios 0, whatever stretch says), placed "left,center", and
// as wide as its content plus the style's "LabelSpace".
class MLabel : public MStatic
{
public:
    MLabel(MControl& parent, MStringT<60> const& id, MContent const& content, char stretch);
    ~MLabel() override;

    void GetMinimalClientAreaSize(int& width, int& height) override;
};

// A static text that wraps over several lines: it never keeps the
// single-line text option (16), stretches both ways and keeps the case of
// its text whatever the style's upper-case setting.
class MStaticMultiLine : public MStatic
{
public:
    MStaticMultiLine(MControl& parent, MStringT<60> const& id, MStringT<60> const& text, MSet<char> options);
    ~MStaticMultiLine() override;

    // Shows a copy of content without the single-line option; the caller's
    // content is left as it is.
    void SetContent(MContent const& content);
};
