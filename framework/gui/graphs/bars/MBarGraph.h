#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "containers/MArray.h"
#include "containers/MVector2D.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "graphs/MGraphWithRanges.h"
#include "mask/MAlphaMask.h"
#include "text/MString.h"

class MDrawer;
class MGraphEditor;
class MOscillator;
class MOscillatorEditor;
class MSystemEventParams;

// The data of a bar graph over an owner's array of T: the values and the
// number of bars in use, both set by the owner.
template <class T>
class MBarGraphArrayWithCountBase : public MGraphWithRanges<MGraphWithRangesBase>
{
public:
    static constexpr bool Harmonics = false;

    double GetBarValue(int bar) const { return double(values[bar]); }
    void SetBarValue(int bar, double value) { values[bar] = T(float(value)); }
    void BeforeBarChange(int) {}

    T* values = nullptr;
    int* count = nullptr;
    double minValue = 0;
    double maxValue = 1;
    double baseValue = 0;
    int quantization = 1;
    MStdColor::Enum barColor = MStdColor::Shape;
    MStdColor::Enum accentColor = MStdColor::Blue;
    std::uint8_t barAlpha = 220;
};

// The harmonics of a signal generator over such a base: bar i is harmonic
// i + 1; the fundamental and its octaves are marked and labelled.
template <class Base>
class MBarGraphHarmonicsBaseT : public Base
{
public:
    static constexpr bool Harmonics = true;
};

// The steps of a step sequence: the owner's 32 step values and count, and,
// when the sequence belongs to a signal generator, that generator; every
// edit then also gives the edited step selectedType (0 to 36; -1 none).
class MStepSequencerGraphBase : public MGraphWithRanges<MGraphWithRangesBase>
{
public:
    static constexpr bool Harmonics = false;

    double GetBarValue(int bar) const { return (*values)[bar]; }
    // Kept as a double, rounded to single precision like every bar.
    void SetBarValue(int bar, double value) { (*values)[bar] = double(float(value)); }
    // The selected shape into the generator's step, its step-type event at
    // once.
    void BeforeBarChange(int bar);

    MArray<double, 32, 0>* values = nullptr;
    int* count = nullptr;
    MOscillator* oscillator = nullptr;
    // Kept for the owner.
    MOscillatorEditor* oscillatorEditor = nullptr;
    int selectedType = -1;
    double minValue = 0;
    double maxValue = 1;
    double baseValue = 0;
    int quantization = 1;
    MStdColor::Enum barColor = MStdColor::Shape;
    MStdColor::Enum accentColor = MStdColor::Blue;
    std::uint8_t barAlpha = 220;
};

// A row of bars, one per value of the data base, drawn and edited with the
// pointer inside a graph editor: a left drag draws every bar passed (with
// Command a fine drag of 0.001 of the range per pixel on the bar pressed,
// the pointer held in place), the right button resets a bar to its base
// value or offers the "Default value" / "Help" menu. The X range 0..1
// spans all bars, the Y range 0..1 the value range. Instantiated for the
// step sequencer and the harmonics graph (MBarGraph.cpp). Main thread.
template <class Base>
class MBarGraph : public Base
{
public:
    // A label mask with the text it was rendered from.
    class AlphaMask : public MAlphaMask
    {
    public:
        MStringT<60> text;
    };

    // What one pointer number is doing.
    struct PointerState
    {
        bool dragging = false;
        bool rightDown = false;
        int lockedBar = -1;
    };
    static constexpr int PointerCount = 16;

    // Bits of barFlags.
    enum BarFlag : std::uint8_t
    {
        // Bars side by side along X, bar 0 at the left, values upward.
        Vertical = 0x01,
        // Every bar in one colour.
        Solid = 0x02
    };

    MBarGraph() = default;
    ~MBarGraph() override;

    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
    int Event(MGraphEditor& editor, MSystemEventParams const& event) override;
    int GetCursor(MGraphEditor& editor, MVector2DT<int> position, MCursor** cursor) override;

    // The bar under a point in editor pixels (after Zoomed), -1 for none.
    int BarAt(MVector2DT<int> position) const;
    // The value of a row in editor pixels: limited to the range, snapped to
    // the quantization levels.
    double ValueAt(int y) const;
    // Value into bar: the base's step, the value, OnBarChange, invalidate.
    void StoreBar(MGraphEditor& editor, int bar, double value);
    int BarCount() const { return this->count != nullptr ? *this->count : 0; }

    // Bar 0 and every bar whose harmonic number is a power of two.
    static bool IsOctave(int bar);
    // "Fundamental", "+1 oct" ... for octave bars, empty for the others.
    static MStringT<60> LabelText(int bar);

    std::map<int, std::unique_ptr<AlphaMask>> labelMasks;
    PointerState pointers[PointerCount];
    MVector2DT<int> lastPointer;
    MEvent<MOnItemParams<int>, MHandlerNoAdditionals> OnBarChange;
    std::uint8_t barFlags = Vertical | Solid;

protected:
    // The bars alone (no generator curve).
    void PaintBars(MGraphEditor& editor, MDrawer& drawer);

private:
    int Move(MGraphEditor& editor, MSystemEventParams const& event, PointerState& state);
    int RightButton(MGraphEditor& editor, MSystemEventParams const& event, PointerState& state);
    void PaintLabel(MDrawer& drawer, int bar, MRectT<int> const& rect, MColor barColor);
};

using MBarGraphHarmonics = MBarGraph<MBarGraphHarmonicsBaseT<MBarGraphArrayWithCountBase<float>>>;

extern template class MBarGraph<MStepSequencerGraphBase>;
extern template class MBarGraph<MBarGraphHarmonicsBaseT<MBarGraphArrayWithCountBase<float>>>;
