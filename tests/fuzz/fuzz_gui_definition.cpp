// libFuzzer target: a GUI definition of outside origin (a style's or a
// skin's file a user may edit) read as text XML or any stored form, loaded
// into a window under the recording window system with the test style,
// initialised (laid out) and walked. Every outcome must be a window or an
// MException; the window's tree must hold together afterwards (each control
// under its parent in its window, no deeper than the nesting bound, layouts
// and the client control among the owner's sub-controls) and must go
// without a trace when the window is deleted. Every layout's lists name
// only sub-controls of its owner that name it back. Every "value" and
// "maxvalue" element is also made into its value (as the value-bound
// controls do) and turned through its operations: an enumerated index stays
// within its table, and a number on a finite range stays within it.
#include <cstddef>
#include <cstdint>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "FuzzInput.h"
#include "core/MControl.h"
#include "core/MWindows.h"
#include "definitions/MControlXmlLoader.h"
#include "layouts/MLayout.h"
#include "layouts/MLayoutCorner.h"
#include "layouts/MLayoutGrid.h"
#include "runtime/MException.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestDefinitions.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestStyle.h"
#include "text/MStringCompare.h"
#include "values/MValueEnum.h"
#include "values/MValueNumber.h"
#include "xml/MXmlItem.h"

namespace
{
void Discard(MStringT<60> const&) {}

struct Rig
{
    Rig()
    {
        // The definitions name the product's elements and the test ones, so
        // the fuzzer also reaches layouts and nested controls before the
        // product's classes are registered.
        MTestDefinitions::Register();
        MControlXmlLoader::SetLogObserver(&Discard);
        style.Border = {2, 2};
        style.CaptionHeight = 12;
    }

    // A GUI module whose registry holds a recording window system.
    MTestGui gui;
    MRecordingWindowSystem& system = gui.system;
    MTestStyle style;
    MControl root;
};

// Every control a layout lists is a sub-control of the owner and names
// that layout, once.
void CheckListed(MLayoutBase& layout, MControl& owner)
{
    for (int k = 0; k < layout.controls.GetCount(); ++k)
    {
        MControl* const c = layout.controls[k];
        if (c->Parent != &owner || c->Layout != &layout)
            std::abort();
        for (int j = 0; j < k; ++j)
            if (layout.controls[j] == c)
                std::abort();
    }
}

// The walk of the structure: returns the number of controls below control.
int Walk(MControl& control, MControl& window, int depth)
{
    if (depth > MControlXmlLoader::MaxControlNesting || control.Window != &window)
        std::abort();
    if (control.ClientControl != nullptr && control.ClientControl->Parent != &control)
        std::abort();
    for (int i = 0; i < control.Layouts.GetCount(); ++i)
    {
        MLayoutBase* const layout = control.Layouts[i];
        CheckListed(*layout, control);
        if (auto* own = dynamic_cast<MTestDefinitions::Layout*>(layout))
            for (int k = 0; k < own->Controls.GetCount(); ++k)
                if (own->Controls[k]->Parent != &control || own->Controls[k]->Layout != own)
                    std::abort();
        if (auto* corner = dynamic_cast<MLayoutCorner*>(layout))
        {
            for (MLayout* band :
                 {static_cast<MLayout*>(&corner->leftBand), static_cast<MLayout*>(&corner->topBand),
                  static_cast<MLayout*>(&corner->rightBand), static_cast<MLayout*>(&corner->bottomBand)})
                CheckListed(*band, control);
            for (MControl* c : corner->corners)
                if (c != nullptr && c->Layout != corner)
                    std::abort();
        }
        if (auto* grid = dynamic_cast<MLayoutGrid*>(layout))
            for (int k = 0; k < grid->cells.GetCount(); ++k)
                if (grid->cells[k] != nullptr && grid->cells[k]->Layout != grid)
                    std::abort();
    }
    int count = 0;
    for (int i = 0; i < control.SubControls.GetCount(); ++i)
    {
        MControl& child = *control.SubControls[i];
        if (child.Parent != &control)
            std::abort();
        count += 1 + Walk(child, window, depth + 1);
    }
    return count;
}
// The index of an enumerated value lies within its table; a double value
// on a finite range lies within it.
void CheckValue(MValue& value)
{
    if (auto* enumerated = dynamic_cast<MValueEnumBase*>(&value))
        if (enumerated->GetIndex() < 0 || enumerated->GetIndex() >= enumerated->GetCount())
            std::abort();
    if (auto* number = dynamic_cast<MValueNumber<double, double, 0, 0>*>(&value))
    {
        double const low = number->GetMinimum(), high = number->GetMaximum(), v = number->GetValue();
        if (std::isfinite(low) && std::isfinite(high) && low <= high && !(v >= low && v <= high))
            std::abort();
    }
}

void TurnValue(MValue& v);

// Makes the value of a value element and runs it through what controls
// ask of a value.
void ExerciseValue(MXmlItem& element)
{
    std::unique_ptr<MValue> value;
    try
    {
        value.reset(MControlXmlLoader::Get().CreateValue(element));
    }
    catch (MException const&)
    {
        return;
    }
    if (value == nullptr)
        return;
    try
    {
        TurnValue(*value);
    }
    catch (MException const&)
    {
        // A damaged format throws at every text, as reported errors do.
    }
}

// What controls ask of a value, each step keeping the value sound.
void TurnValue(MValue& v)
{
    CheckValue(v);
    MStringT<60> const text = v.GetText();
    v.GetString();
    v.GetContent();
    v.ParseRatioText(text);
    v.SetText_(text);
    v.EnsureRange();
    CheckValue(v);
    for (double ratio : {0.0, 0.5, 1.0, -3.0, 7.0})
    {
        v.GetRatioText(ratio);
        v.SetRatio(ratio);
        v.EnsureRange();
        CheckValue(v);
        v.GetRatio();
    }
    int const count = v.GetAvailableValueCount();
    int const menu = v.GetMenuValueCount();
    if (menu < 0 || menu > MValue::MaxMenuValueCount || menu > count)
        std::abort();
    int const past = count > INT_MAX - 5 ? INT_MAX : count + 5;
    for (int index : {0, count - 1, past, -1})
    {
        v.GetAvailableValueContent(index);
        v.SetAvailableValue(index);
        CheckValue(v);
        v.GetText();
    }
    v.UpDown(1, 40);
    v.UpDown(-1, 31);
    v.Increase(1000);
    v.Increase(-1000);
    v.EnsureRange();
    CheckValue(v);
    v.SetDefault();
    v.IsDefault();
    v.ParseString(v.GetString());
    CheckValue(v);
}

// The value elements of a definition, at most a few dozen per input.
void ExerciseValues(MXmlItem& definition)
{
    int made = 0;
    MXmlItem::IteratorRecursive it;
    it.Reset(definition);
    while (++it && made < 64)
    {
        MStringT<60> const& name = it->GetName();
        for (char const* valueName : {"value", "maxvalue"})
            if (MStringCompare::CompareStrings(name, 0, MStringT<60>(valueName), 0, MStringCompare::MaximumCount) == 0)
            {
                ExerciseValue(*it);
                ++made;
            }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig;
    FuzzInput::Input input(data, size);
    MXmlItem definition;
    try
    {
        MControlXmlLoader::ReadDocument(input.stream, definition);
    }
    catch (MException const&)
    {
        return 0;
    }

    rig.system.calls.clear();
    rig.style.Initialized.clear();
    rig.style.Destroyed.clear();
    auto window = std::make_unique<MControl>(rig.root, MStringT<60>());
    window->Style = &rig.style;
    window->Set(MControl::ControlFlag::HasSystemWindow, true);
    try
    {
        window->LoadDefinition(definition);
    }
    catch (MException const&)
    {
        // What was read before the failure stays; the window must still be
        // sound.
    }
    try
    {
        window->FirstInitialize();
    }
    catch (MException const&)
    {
    }
    int const controls = Walk(*window, *window, 0);
    if (controls != window->GetSubControlTotalCount())
        std::abort();
    window.reset();
    ExerciseValues(definition);
    return 0;
}
