// The editor's controls that are not bound to a multiparameter: the action
// buttons of keyword targets, the note buttons and the lock switches.
#include <cstdint>
#include <memory>

#include "bitmap/MBitmapRepository.h"
#include "containers/MTagSet.h"
#include "core/MCustomPluginData.h"
#include "custom/MCustomSwitch.h"
#include "events/MEvent.h"
#include "modulation/MMultiParameter.h"
#include "parameters/MParameterBool.h"
#include "plugin/MCustomEditor.h"
#include "plugin/MCustomPresetName.h"
#include "runtime/MException.h"
#include "text/MStringFormatter.h"
#include "text/MStringList.h"
#include "values/MTypeStorage.h"
#include "values/MValueNumber.h"
#include "xml/MXmlItem.h"

namespace
{
// Keywords compare unit for unit, as the definition's kinds do.
bool EditorActionIs(MStringT<60> const& text, char const* literal)
{
    int i = 0;
    for (; literal[i] != 0; ++i)
        if (i >= text.GetLength() || text[i] != MChar(static_cast<unsigned char>(literal[i])))
            return false;
    return i == text.GetLength();
}

// An optional "-", then the decimal digits up to the first other character;
// an empty text gives 0.
long long EditorActionNumber(MStringT<60> const& text)
{
    int i = 0;
    bool const negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative)
        i = 1;
    long long value = 0;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (value < (1ll << 40))
            value = value * 10 + (text[i] - u'0');
    return negative ? -value : value;
}

// An integer carried under tag 0 of the control, borrowed (never deleted):
// the handlers read it back from the control that sends the event.
void EditorActionSetTag(MControl& control, long long value)
{
    control.GetTagSet().Attach(0, reinterpret_cast<MTagObject*>(static_cast<std::intptr_t>(value)), false);
}

// The on/off value of a switch over a byte: range 0..1, steps 1 and 10; a
// byte outside the range is brought into it.
MAudioPlugin::MCustomPluginData::SwitchValue* EditorActionSwitchValue(char* state)
{
    auto* value = new MAudioPlugin::MCustomPluginData::SwitchValue(MTypeStorage<char, char>(state), 0, 1);
    value->SetInc(1);
    value->SetMaxInc(10);
    return value;
}
} // namespace

void MAudioPlugin::MCustomEditor::LoadActionElement(MXmlItem& element, MStringT<60> const& target,
                                                    MVector2DT<int> position)
{
    MAudioPlugin& plugin = GetPlugin();
    if (plugin.customPluginData == nullptr)
        plugin.customPluginData = new MCustomPluginData;
    MCustomPluginData& data = *plugin.customPluginData;

    // The preset name button handles its own clicks.
    if (EditorActionIs(target, "presets"))
    {
        auto* name = new MCustomPresetName(*this, target, plugin);
        // A plain strip holds the up and pressed faces.
        name->SquareFrames = 0;
        name->LoadCustomDefinition(element, &MGlobalBitmapRepository());
        // Its text scales with the editor as every other text does: at
        // the design's own scale it fits its box at every editor size.
        AddLoadedControl(element, *name, &name->ScalePair.x, nullptr, position);
        return;
    }

    auto* made = new MCustomSwitch(*this, target, nullptr, 0);
    made->LoadCustomDefinition(element, &MGlobalBitmapRepository());
    // No scale pair: an action button keeps its own (1, 1).
    AddLoadedControl(element, *made, nullptr, nullptr, position);

    if (EditorActionIs(target, "a") || EditorActionIs(target, "b"))
    {
        made->SetValue(&data.slotSwitches[EditorActionIs(target, "a") ? 0 : 1], 0);
        made->OnClick.Add(this, &MCustomEditor::OnAB);
    }
    else if (EditorActionIs(target, "copyab"))
        made->OnClick.Add(this, &MCustomEditor::OnCopyAB);
    else if (EditorActionIs(target, "undo"))
        made->OnClick.Add(this, &MCustomEditor::OnUndo);
    else if (EditorActionIs(target, "redo"))
        made->OnClick.Add(this, &MCustomEditor::OnRedo);
    else if (EditorActionIs(target, "www"))
        made->OnClick.Add(this, &MCustomEditor::OnWWW);
    else if (EditorActionIs(target, "help"))
        made->OnClick.Add(this, &MCustomEditor::OnWWWHelp);
    else if (EditorActionIs(target, "email"))
        made->OnClick.Add(this, &MCustomEditor::OnEmail);
    else if (EditorActionIs(target, "random"))
        made->OnClick.Add(this, &MCustomEditor::OnRandom);
    else if (EditorActionIs(target, "presetprev") || EditorActionIs(target, "presetnext"))
    {
        MStringT<60> const id = element.GetAttribute(MStringT<24>("presetid"), MStringT<60>());
        EditorActionSetTag(*made, data.GetPresetIDIndex(id));
        if (EditorActionIs(target, "presetprev"))
            made->OnClick.Add(this, &MCustomEditor::OnPresetPrev);
        else
            made->OnClick.Add(this, &MCustomEditor::OnPresetNext);
    }
    else if (EditorActionIs(target, "panic"))
        made->OnClick.Add(this, &MCustomEditor::OnPanic);
    else if (EditorActionIs(target, "menu"))
        made->OnClick.Add(this, &MCustomEditor::OnRightClick);
    else if (EditorActionIs(target, "bypass"))
    {
        // The switch edits the plug-in's bypass byte itself; the host
        // hears of each change, and the bypass parameter follows it.
        made->SetValue(EditorActionSwitchValue(plugin.bypass.GetVariable()), 1);
        made->OnChange.Add(&plugin, &MAudioPlugin::OnBypassChange);
        plugin.bypass.RegisterEditor(*made);
        plugin.bypass.UpdateEditorState();
    }
    else if (EditorActionIs(target, "oversampling"))
    {
        made->SetValue(&data.oversampling, 0);
        made->OnChange.Add(this, &MCustomEditor::OnOversamplingChange);
    }
    else if (EditorActionIs(target, "gui"))
        made->OnClick.Add(this, &MCustomEditor::OnSwitchGUIHandler);
}

void MAudioPlugin::MCustomEditor::LoadNoteElement(MXmlItem& element, MStringT<60> const& target,
                                                  MVector2DT<int> position)
{
    long long const note = element.GetExistingAttribute(MStringT<24>("note")).GetInt32();
    auto value = std::make_unique<MValueNumber<int, int, 1, 0>>(MTypeStorage<int, int>(0), 0, 1);
    value->SetInc(1);
    value->SetMaxInc(10);
    auto* made = new MCustomSwitch(*this, target, value.release(), 1);
    EditorActionSetTag(*made, note);
    made->LoadCustomDefinition(element, &MGlobalBitmapRepository());
    // Momentary: pressed while held, on at the press and off at the
    // release, so a single-state image is 1 exactly while held.
    made->PressedStateDisplay = 1;
    made->Set(ControlFlag::ShowPressed, true);
    made->ToggleOnPress = 1;
    made->ToggleOnRelease = 1;
    made->OnChange.Add(&GetPlugin(), &MAudioPlugin::OnClickGenerateNote);
    // "static" and "sortindex" do not apply to a note button: what the
    // common step sets of them is put back.
    bool const transparent = made->Has(ControlFlag::MouseTransparent);
    auto const sortIndex = made->SortIndex;
    AddLoadedControl(element, *made, &made->ScalePair.x, nullptr, position);
    made->Set(ControlFlag::MouseTransparent, transparent);
    made->SortIndex = sortIndex;
}

void MAudioPlugin::MCustomEditor::LoadLockElement(MXmlItem& element, MStringT<60> const& target,
                                                  MVector2DT<int> position)
{
    // Always a two-state image, whatever the definition says.
    element.SetAttribute(MStringT<24>("count"), MVariant("2"));
    MStringList parts;
    target.SplitT(MStringT<60>::CutOffClassificators::SpecificCharacter{MChar(u',')}, parts, MStringT<60>());
    if (parts.GetCount() == 0)
        throw MException(MStringT<60>("Lock doesn't have any targets."));
    MList<MMultiParameter, 0>& multiParameters = GetPlugin().multiParameters;
    auto numbered = [&](MStringT<60> const& part) -> MMultiParameter&
    {
        long long const number = EditorActionNumber(part);
        if (number < 1 || number > multiParameters.GetCount())
            throw MException(MStringFormatter("Invalid lock multiparameter number {0}.").arg(number).GetString());
        return *multiParameters[static_cast<int>(number - 1)];
    };
    MMultiParameter& first = numbered(parts[0]);
    // A part that fails keeps the references made before it: the load
    // fails anyway, and a lock state guards nothing but its references.
    for (int i = 0; i < parts.GetCount(); ++i)
        numbered(parts[i]).valueLock = &first.lockSwitch;
    auto* made =
        new MCustomSwitch(*this, target, EditorActionSwitchValue(reinterpret_cast<char*>(&first.lockSwitch)), 1);
    made->LoadCustomDefinition(element, &MGlobalBitmapRepository());
    AddLoadedControl(element, *made, &made->ScalePair.x, nullptr, position);
}
