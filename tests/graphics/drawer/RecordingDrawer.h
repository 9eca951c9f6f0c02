/*
 * Stands in for a real drawer and turns drawing calls into text that a test can compare. An
 * override passes its arguments to Note, which formats them through the Str overloads and appends
 * one line to calls; the setters for clip and control state then store their value for the getters
 * to return. Integer polygons are also copied through Keep, since their line shows only an
 * address. Nothing is drawn, and the answers come from public fields or fixed values that a test
 * can predict.
 */
#pragma once

// A bottom drawer for tests that writes each call it receives, with its
// arguments, into one line of text (slot name, then the arguments as Str
// gives them; bitmaps, masks, fonts and polygons by address, the polygons'
// points also kept in Polygons). Its own size is 200 x 100; its clip
// rectangle, the style's answers (colours, metrics, the standard-unit
// factors) and the font it hands out are fields. Without a font GetFont
// throws, as a drawer without fonts does.

#include "bitmap/MBitmap.h"
#include "drawer/MDrawer.h"
#include "geometry/MPolygon.h"
#include "kernel/text/MStringTestSupport.h"
#include "mask/MAlphaMask.h"
#include "runtime/MException.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace RecordingDrawerSupport
{
// Without commas, a rectangle reads as "(0 0 10 5)". The double version prints whole numbers the
// same way, so only the slot name tells the two apart.
inline std::string Str(MRectT<int> const& r)
{
    std::ostringstream out;
    out << "(" << r.x1 << " " << r.y1 << " " << r.x2 << " " << r.y2 << ")";
    return out.str();
}
inline std::string Str(MRectT<double> const& r)
{
    std::ostringstream out;
    out << "(" << r.x1 << " " << r.y1 << " " << r.x2 << " " << r.y2 << ")";
    return out.str();
}
template <class T>
inline std::string Str(MVector2DT<T> const& p)
{
    std::ostringstream out;
    out << "(" << p.x << " " << p.y << ")";
    return out.str();
}
inline std::string Str(MColor c)
{
    return "#" + Text(c.GetString());
}
// Colour, width and operation share one argument's place in the line, as in "w2 op0" after the
// colour.
inline std::string Str(MLineParams const& p)
{
    return Str(p.Color) + " w" + std::to_string(p.Width) + " op" + std::to_string(int(p.Op));
}
inline std::string Str(int v)
{
    return std::to_string(v);
}
inline std::string Str(double v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}
// Addresses change between runs, so an expected line has to be built from the same object's
// address with this function.
inline std::string Str(void const* p)
{
    std::ostringstream out;
    out << "@" << p;
    return out.str();
}

// The Str overloads have to stand above this class: Note is a template, and for built-in types
// such as int and double it finds only the overloads declared before it.
class Recorder : public MDrawer
{
public:
    // The fold adds a blank and the text of each argument from left to right, so Note("Circle", p,
    // 3) with p = (5, 6) records "Circle (5 6) 3". With no arguments the line is the slot name
    // alone. A new argument type needs a Str overload.
    template <class... A>
    void Note(char const* slot, A const&... args)
    {
        std::string line = slot;
        ((line += " " + Str(args)), ...);
        calls.push_back(line);
    }

    // The size queries leave no line in calls, so a test need not expect them there.
    int GetWidth() override { return 200; }
    int GetHeight() override { return 100; }
    // Whatever icon is asked for, the same mask comes back; only the recorded number tells the
    // requests apart. GetBitmap works alike.
    MAlphaMask& GetIcon(MStdIcon::Enum icon) override
    {
        Note("GetIcon", int(icon));
        return icon_;
    }
    MBitmap& GetBitmap(MStdBitmap::Enum bitmap) override
    {
        Note("GetBitmap", int(bitmap));
        return bitmap_;
    }
    MFont& GetFont(MStdFont::Enum font) override
    {
        // Recorded before the check, so the request shows up in calls even when the exception
        // follows.
        Note("GetFont", int(font));
        if (Font == nullptr)
            throw MException(MStringT<60>("no fonts here"));
        return *Font;
    }
    MColor GetColor(MStdColor::Enum color) override
    {
        Note("GetColor", int(color));
        // find leaves the map unchanged, where operator[] would insert an entry. A colour the test
        // did not set comes back as (1, 2, 3, 4).
        auto const found = Colors.find(int(color));
        return found != Colors.end() ? found->second : MColor(1, 2, 3, 4);
    }
    MColor AdjustColor(MColor color) override
    {
        Note("AdjustColor", color);
        // The answer ignores the input and differs from GetColor's fallback, so a test can see
        // whether a colour went through this step.
        return MColor(5, 6, 7, 8);
    }
    int GetMetrics(MStyleMetrics::Enum metric) override
    {
        Note("GetMetrics", int(metric));
        auto const found = Metrics.find(int(metric));
        // 11 answers a metric that the test did not enter in Metrics.
        return found != Metrics.end() ? found->second : 11;
    }
    int ConvertStandardX(int x) override
    {
        Note("ConvertStandardX", x);
        // With the default factors, 10 becomes 20 here and 30 in ConvertStandardY, so swapped axes
        // show up in the result.
        return StandardX * x;
    }
    int ConvertStandardY(int y) override
    {
        Note("ConvertStandardY", y);
        return StandardY * y;
    }
    // The const getters record nothing, and could not as written, since Note is not const and
    // changes calls.
    MControlState::Set GetControlState() const override { return state; }
    void SetControlState(MControlState::Set s) override
    {
        Note("SetControlState", int(s));
        state = s;
    }
    MRectT<int> GetClipRect() const override { return clip; }
    void SetClipRect(MRectT<int> const& rect) override
    {
        Note("SetClipRect", rect);
        // Stored as given, without cutting it to the 200 x 100 area, so GetClipRect returns
        // exactly the last rectangle set.
        clip = rect;
    }
    void PatBltFromRect(MRectT<int> d, MBitmap& s, MRectT<int> sr, unsigned char o, MColorOp::Enum op) override
    {
        Note("PatBltFromRect", d, &s, sr, int(o), int(op));
    }
    void BitBlt(MRectT<int> d, MBitmap& s, MVector2DT<int> p, unsigned char o, MColorOp::Enum op) override
    {
        Note("BitBlt", d, &s, p, int(o), int(op));
    }
    void AlphaMask(MRectT<int> d, MAlphaMask& m, MVector2DT<int> p, MColor c, MColorOp::Enum op) override
    {
        Note("AlphaMask", d, &m, p, c, int(op));
    }
    void StretchBlt(MRectT<int> d, MBitmap& s, MRectT<int> sr, unsigned char o, MColorOp::Enum op) override
    {
        Note("StretchBlt", d, &s, sr, int(o), int(op));
    }
    void StretchBltF(MRectT<double> d, MBitmap& s, MRectT<int> sr, unsigned char o, MColorOp::Enum op) override
    {
        Note("StretchBltF", d, &s, sr, int(o), int(op));
    }
    void StretchBltH(MRectT<int> d, MBitmap& s, MRectT<int> sr, unsigned char o, MColorOp::Enum op) override
    {
        Note("StretchBltH", d, &s, sr, int(o), int(op));
    }
    void StretchBltV(MRectT<int> d, MBitmap& s, MRectT<int> sr, unsigned char o, MColorOp::Enum op) override
    {
        Note("StretchBltV", d, &s, sr, int(o), int(op));
    }
    void RotatedBlt(MRectT<int> d, MBitmap& s, MRectT<int> sr, float a, unsigned char o, MColorOp::Enum op) override
    {
        // Widened to double for Str; the 6 digits hide the float's rounding, so 0.1f still reads
        // "0.1".
        Note("RotatedBlt", d, &s, sr, double(a), int(o), int(op));
    }
    void StretchBltArc(MRectT<int> d, MBitmap& s, MRectT<int> sr, double a1, double a2, unsigned char o,
                       MColorOp::Enum op) override
    {
        Note("StretchBltArc", d, &s, sr, a1, a2, int(o), int(op));
    }
    void AlignedTextOutCore(MFont& f, MRectT<int> r, MStringT<60> const& t, MSet<char> flags, MColor c,
                            MColorOp::Enum op) override
    {
        Note("AlignedTextOutCore", static_cast<void const*>(&f), r, int(flags.GetBits()), c, int(op));
        // The text is appended to the line Note has just added, so nothing may be recorded in
        // between. It comes last, which keeps blanks inside it from being mistaken for separators.
        calls.back() += " " + Text(t);
    }
    void LineTo(MVector2DT<int> const& p, MLineParams const& lp) override { Note("LineTo", p, lp); }
    void Line(MVector2DT<int> const& a, MVector2DT<int> const& b, MLineParams const& lp) override
    {
        Note("Line", a, b, lp);
    }
    void LineToF(MVector2DT<double> const& p, MLineParams const& lp) override { Note("LineToF", p, lp); }
    void LineF(MVector2DT<double> const& a, MVector2DT<double> const& b, MLineParams const& lp) override
    {
        Note("LineF", a, b, lp);
    }
    void LineFinish() override { Note("LineFinish"); }
    void Rectangle(MRectT<int> r, MColor c, MColorOp::Enum op) override { Note("Rectangle", r, c, int(op)); }
    void FillRectangle(MRectT<int> r, MColor c, MColorOp::Enum op) override { Note("FillRectangle", r, c, int(op)); }
    void FillRectangleGradient(MRectT<int> r, MColor a, MColor b, MOrientation::Enum o, MColorOp::Enum op) override
    {
        Note("FillRectangleGradient", r, a, b, int(o), int(op));
    }
    void RoundRectangle(MRectT<int> r, int radius, MColor c, MColorOp::Enum op) override
    {
        Note("RoundRectangle", r, radius, c, int(op));
    }
    void FillRoundRectangle(MRectT<int> r, int radius, MColor c, MColorOp::Enum op) override
    {
        Note("FillRoundRectangle", r, radius, c, int(op));
    }
    void Circle(MVector2DT<int> p, int radius, MColor c, MColorOp::Enum op) override
    {
        Note("Circle", p, radius, c, int(op));
    }
    void FillCircle(MVector2DT<int> p, int radius, MColor c, MColorOp::Enum op) override
    {
        Note("FillCircle", p, radius, c, int(op));
    }
    void FillTriangle(MVector2DT<int> a, MVector2DT<int> b, MVector2DT<int> c, MColor color, MColorOp::Enum op) override
    {
        Note("FillTriangle", a, b, c, color, int(op));
    }
    void PolyLine(MPolygonT<MVector2DT<int>>& p, MLineParams const& lp, MVector2DT<int> const& o) override
    {
        Note("PolyLine", static_cast<void const*>(&p), lp, o);
        // The points are kept without the offset o, which appears only in the line.
        Keep(p);
    }
    void PolyLineF(MPolygonT<MVector2DT<double>>& p, MLineParams const& lp, MVector2DT<int> const& o) override
    {
        // Polygons of doubles leave just their address, so Polygons gains no entry here and its
        // indices do not follow those of calls.
        Note("PolyLineF", static_cast<void const*>(&p), lp, o);
    }
    void FillPolygon(MPolygonT<MVector2DT<int>>& p, MColor c, MColorOp::Enum op, MVector2DT<int> const& o) override
    {
        Note("FillPolygon", static_cast<void const*>(&p), c, int(op), o);
        Keep(p);
    }
    void FillPolygonF(MPolygonT<MVector2DT<double>>& p, MColor c, MColorOp::Enum op, MVector2DT<int> const& o) override
    {
        Note("FillPolygonF", static_cast<void const*>(&p), c, int(op), o);
    }
    void PaintHorizontalPolyLine(MPolygonT<MVector2DT<double>>& p, MLineParams const& lp,
                                 MVector2DT<int> const& o) override
    {
        Note("PaintHorizontalPolyLine", static_cast<void const*>(&p), lp, o);
    }
    void PaintHorizontalGraph(MPolygonT<MVector2DT<double>>& p, int baseline, MColor a, MColor b, MColorOp::Enum op,
                              MVector2DT<int> const& o) override
    {
        Note("PaintHorizontalGraph", static_cast<void const*>(&p), baseline, a, b, int(op), o);
    }
    void PaintHorizontalIntervalGraph(MPolygonT<MVector2DT<double>>& u, MPolygonT<MVector2DT<double>>& l, MColor c,
                                      MColorOp::Enum op, MVector2DT<int> const& o) override
    {
        Note("PaintHorizontalIntervalGraph", static_cast<void const*>(&u), static_cast<void const*>(&l), c, int(op), o);
    }
    void SetPixel(MVector2DT<int> const& p, MColor c) override { Note("SetPixel", p, c); }

    // Copies the points, so the test can check them after the caller has changed or destroyed its
    // polygon. An empty polygon still adds an empty entry.
    void Keep(MPolygonT<MVector2DT<int>> const& p)
    {
        std::vector<MVector2DT<int>> points;
        for (int i = 0; i < p.GetCount(); ++i)
            points.push_back(p[i]);
        Polygons.push_back(points);
    }

    // Lines stay in call order and pile up until the test clears them.
    std::vector<std::string> calls;
    std::vector<std::vector<MVector2DT<int>>> Polygons;
    // Not owned: the test must keep the font alive for as long as GetFont may hand it out.
    MFont* Font = nullptr;
    // Keyed by the enum's integer value, as is Metrics.
    std::map<int, MColor> Colors;
    std::map<int, int> Metrics;
    int StandardX = 2;
    int StandardY = 3;
    MRectT<int> clip = MRectT<int>(0, 0, 99, 99);
    MControlState::Set state = MControlState::Enabled;
    MAlphaMask icon_;
    MBitmap bitmap_;
};
} // namespace RecordingDrawerSupport
