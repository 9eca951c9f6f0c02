#pragma once

// A drawer for painting tests: it answers the style slots from a style
// (MDrawerUsingStyle) and writes down every drawing call with the clip
// rectangle it was made under and its opacity.

#include "core/MControl.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"
#include "mask/MAlphaMask.h"
#include "core/MDrawerUsingStyle.h"

#include <string>
#include <vector>

// One drawing call: its kind, destination, source rectangle (a blit's
// point as its corner), the colour of the source's first pixel (or the
// call's colour), the clip it was made under, a bitmap's opacity (-1 for
// other calls) and what else it carries.
struct MRecordedCall
{
    std::string kind;
    MRectT<int> dest;
    MRectT<int> source;
    MColor colour;
    // A gradient's end colour.
    MColor colour2;
    MRectT<int> clip;
    double angle1 = 0.0, angle2 = 0.0;
    std::string text;
    int flags = 0;
    MFont* font = nullptr;
    int upperCase = 0;
    int opacity = -1;
    // A fractional blit's destination, a round rectangle's radius, a
    // triangle's third point (as destF's first corner).
    MRectT<double> destF;
    int radius = 0;
};

// Answers the style slots from Style for Control (MDrawerUsingStyle) and
// records the drawing; its own clip rectangle starts as (0, 0, 999, 999).
class MRecordingDrawer : public MDrawerUsingStyle<MDrawer>
{
public:
    MRecordingDrawer(MStyle& style, MControl* control, MControlState::Set state)
    {
        Style = &style;
        Control = control;
        ControlState = state;
    }

    MRectT<int> GetClipRect() const override { return clip; }
    void SetClipRect(MRectT<int> const& rect) override { clip = rect; }
    void BitBlt(MRectT<int> d, MBitmap& s, MVector2DT<int> p, unsigned char o, MColorOp::Enum) override
    {
        Add("blit", d, MRectT<int>(p.x, p.y, p.x + d.x2 - d.x1, p.y + d.y2 - d.y1), First(s, p.x, p.y)).opacity = o;
    }
    void StretchBlt(MRectT<int> d, MBitmap& s, MRectT<int> r, unsigned char o, MColorOp::Enum) override
    {
        Add("stretch", d, r, First(s, r.x1, r.y1)).opacity = o;
    }
    void StretchBltF(MRectT<double> d, MBitmap& s, MRectT<int> r, unsigned char o, MColorOp::Enum op) override
    {
        if (!recordShapes)
            return MDrawerUsingStyle<MDrawer>::StretchBltF(d, s, r, o, op);
        MRecordedCall& call = Add("stretchf", MRectT<int>(), r, First(s, r.x1, r.y1));
        call.destF = d;
        call.opacity = o;
    }
    void RotatedBlt(MRectT<int> d, MBitmap& s, MRectT<int> r, float angle, unsigned char o, MColorOp::Enum) override
    {
        MRecordedCall& call = Add("rotated", d, r, First(s, r.x1, r.y1));
        call.angle1 = angle;
        call.opacity = o;
    }
    void StretchBltArc(MRectT<int> d, MBitmap& s, MRectT<int> r, double a1, double a2, unsigned char o,
                       MColorOp::Enum) override
    {
        MRecordedCall& call = Add("arc", d, r, First(s, r.x1, r.y1));
        call.angle1 = a1;
        call.angle2 = a2;
        call.opacity = o;
    }
    using MDrawer::BitBltImage;
    void BitBltImage(MRectT<int> d, MAlphaMask& mask, MVector2DT<int> p, MColor c, MColorOp::Enum) override
    {
        Add("mask", d, MRectT<int>(p.x, p.y, p.x + d.x2 - d.x1, p.y + d.y2 - d.y1), c).flags = mask.Width;
    }
    void FillRectangle(MRectT<int> r, MColor c, MColorOp::Enum) override { Add("fill", r, r, c); }
    // A gradient: its start colour, its end colour in colour2 and its
    // orientation in flags.
    void FillRectangleGradient(MRectT<int> r, MColor from, MColor to, MOrientation::Enum orientation,
                               MColorOp::Enum) override
    {
        MRecordedCall& call = Add("gradient", r, r, from);
        call.colour2 = to;
        call.flags = int(orientation);
    }
    void FillRoundRectangle(MRectT<int> r, int radius, MColor c, MColorOp::Enum op) override
    {
        if (!recordShapes)
            return MDrawerUsingStyle<MDrawer>::FillRoundRectangle(r, radius, c, op);
        Add("fillround", r, r, c).radius = radius;
    }
    void RoundRectangle(MRectT<int> r, int radius, MColor c, MColorOp::Enum op) override
    {
        if (!recordShapes)
            return MDrawerUsingStyle<MDrawer>::RoundRectangle(r, radius, c, op);
        Add("round", r, r, c).radius = radius;
    }
    void FillTriangle(MVector2DT<int> a, MVector2DT<int> b, MVector2DT<int> c, MColor colour,
                      MColorOp::Enum op) override
    {
        if (!recordShapes)
            return MDrawerUsingStyle<MDrawer>::FillTriangle(a, b, c, colour, op);
        Add("triangle", MRectT<int>(a.x, a.y, b.x, b.y), MRectT<int>(), colour).destF = MRectT<double>(c.x, c.y, 0, 0);
    }
    void AlignedTextOutCore(MFont& font, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags, MColor color,
                            MColorOp::Enum) override
    {
        MRecordedCall& call = Add("text", rect, rect, color);
        call.text = MPathText::Encode(text);
        call.flags = static_cast<unsigned char>(flags.GetBits());
        call.font = &font;
        call.upperCase = font.UpperCase;
    }
    void Line(MVector2DT<int> const& from, MVector2DT<int> const& to, MLineParams const& params) override
    {
        Add("line", MRectT<int>(from.x, from.y, to.x, to.y), MRectT<int>(), params.Color).flags = params.Width;
    }
    // A fractional line (with recordShapes): its end points as destF, its
    // width in flags.
    void LineF(MVector2DT<double> const& from, MVector2DT<double> const& to, MLineParams const& params) override
    {
        if (!recordShapes)
            return MDrawerUsingStyle<MDrawer>::LineF(from, to, params);
        MRecordedCall& call = Add("linef", MRectT<int>(), MRectT<int>(), params.Color);
        call.destF = MRectT<double>(from.x, from.y, to.x, to.y);
        call.flags = params.Width;
    }
    void Circle(MVector2DT<int> c, int r, MColor color, MColorOp::Enum) override
    {
        Add("circle", MRectT<int>(c.x, c.y, r, r), MRectT<int>(), color);
    }
    void FillCircle(MVector2DT<int> c, int r, MColor color, MColorOp::Enum) override
    {
        Add("disc", MRectT<int>(c.x, c.y, r, r), MRectT<int>(), color);
    }

    // The calls of one kind, in order.
    std::vector<MRecordedCall> Of(std::string const& kind) const
    {
        std::vector<MRecordedCall> out;
        for (MRecordedCall const& call : calls)
            if (call.kind == kind)
                out.push_back(call);
        return out;
    }

    std::vector<MRecordedCall> calls;
    MRectT<int> clip{0, 0, 999, 999};
    // Records StretchBltF, the round rectangles, the filled triangle and
    // LineF as single calls ("stretchf", "fillround", "round", "triangle",
    // "linef") instead
    // of what the drawer makes of them.
    bool recordShapes = false;

private:
    static MColor First(MBitmap& s, int x, int y)
    {
        return x >= 0 && y >= 0 && x < s.Width && y < s.Height ? s.PixelAt(x, y) : MColor();
    }
    MRecordedCall& Add(char const* kind, MRectT<int> const& d, MRectT<int> const& s, MColor c)
    {
        MRecordedCall call;
        call.kind = kind;
        call.dest = d;
        call.source = s;
        call.colour = c;
        call.clip = clip;
        calls.push_back(call);
        return calls.back();
    }
};
