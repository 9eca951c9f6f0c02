// The functions that build controls in code (MControlBuilding), on the control test rig: a label
// before a control in a two-column grid, knobs, modal buttons, the OK/Cancel
// and Close rows with their default buttons and replaced contents, the
// content replaced without repaint, forwarded changes, the value button's
// drag step, the button's key press and release, wrapped static text, the
// definition registry's lookups, and one modal run ended through the rows'
// buttons.
#include "core/MControl.h"
#include "controls/MControlBuilding.h"

#include "controls/MButton.h"
#include "controls/MContainer.h"
#include "controls/MKnob.h"
#include "controls/MStatic.h"
#include "core/MControlType.h"
#include "definitions/MControlXmlLoader.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutGrid.h"
#include "layouts/MLayoutSide.h"
#include "runtime/MException.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MStandInValue.h"
#include "text/MStringAndHash.h"
#include "values/MValueNumber.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MControlBuildingTest
{
using CF = MControl::ControlFlag;
using E = MSystemEventParams;
using V = MVector2DT<int>;

MStringT<60> Text(char const* text)
{
    return MStringT<60>(text);
}

// Has one handler for each parameter type, so notifications and clicks are counted apart.
class Counter : public MEventTarget
{
public:
    void Notified(MOnNotifyParams&) { ++changes; }
    void Clicked(MOnClickParams&) { ++clicks; }
    int changes = 0;
    int clicks = 0;
};

// Tells whether the button is a default one by its flag, and also checks that the window's list
// and the bold font say the same. A half-made default button therefore fails in whichever test
// asks.
bool IsDefault(MControl& window, MButton& button)
{
    bool listed = false;
    for (int i = 0; i < window.DefaultButtons.GetCount(); ++i)
        listed = listed || window.DefaultButtons[i] == &button;
    bool const flagged = (button.Options & MButton::DefaultButton) != 0;
    EXPECT_EQ(listed, flagged) << "the flag and the window's list agree";
    EXPECT_EQ(button.Font == MStdFont::Bold, flagged) << "a default button is bold";
    return flagged;
}

// A text provider that ignores the content it is asked for and replaces the text, which lets a
// content with an empty string still show one.
void ProvideApply(MStringT<60>& text, MContent const&)
{
    text = Text("Apply");
}

TEST(ControlBuilding, LabelsGoBeforeTheirControlsInOneTwoColumnGrid)
{
    MControlTestRig rig;
    MControl& w = *rig.Window;
    auto* gain = new MControl(w, Text("Gain"));
    auto* mix = new MControl(w, Text("Mix"));
    // Set to zero on purpose: the label call has to raise the control's ratio to (100, 0), as
    // checked below.
    gain->LayoutRatio = {0, 0};
    // The control exists before its label, yet the label has to end up in the cell before it. Its
    // ID is the control's with "Label" added.
    MLabel* const gainLabel =
        MControlBuilding::CreateLabelForControl<MLabel>(w, MContent("Gain", MSet<char>(24)), *gain);
    MLabel* const mixLabel = MControlBuilding::CreateLabelForControl<MLabel>(w, MContent("Mix", MSet<char>(24)), *mix);
    EXPECT_EQ(gainLabel->ID, Text("GainLabel"));
    EXPECT_EQ(mixLabel->ID, Text("MixLabel"));
    // The first call makes the grid and the second has to find and reuse it.
    ASSERT_EQ(w.Layouts.GetCount(), 1);
    auto* const grid = dynamic_cast<MLayoutGrid*>(w.Layouts[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columns, 2);
    MControl* const expected[] = {gainLabel, gain, mixLabel, mix};
    ASSERT_GE(grid->cells.GetCount(), 4);
    // Cells are numbered along the rows, so 0 and 1 hold the first label and control, and 2 and 3
    // the second pair.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid->cells[i], expected[i]) << "cell " << i;
    for (MControl* label : {static_cast<MControl*>(gainLabel), static_cast<MControl*>(mixLabel)})
        EXPECT_EQ(label->LayoutRatio, V(0, 0));
    EXPECT_EQ(gain->LayoutRatio, V(100, 0));
    EXPECT_EQ(gain->LinkedControl, gainLabel);
    EXPECT_EQ(gain->LabelControl, gainLabel);
    EXPECT_EQ(mix->LinkedControl, mixLabel);
    // The linked label follows its control.
    gain->SetVisible(false);
    EXPECT_FALSE(gainLabel->Has(CF::Visible));
}

TEST(ControlBuilding, KnobsWithTheirLabels)
{
    MControlTestRig rig;
    MControl& w = *rig.Window;
    MKnob* const plain = MControlBuilding::CreateKnob(w, Text("Gain"), Text("G"), new MStandInValue(4, true), 1);
    EXPECT_EQ(plain->ID, Text("G"));
    // This way of creating a knob leaves the layout to the caller: none is made and none is
    // joined.
    EXPECT_EQ(plain->Layout, nullptr);
    EXPECT_EQ(w.Layouts.GetCount(), 0);
    EXPECT_EQ(plain->GetLabelContent().GetText(), Text("Gain"));
    EXPECT_EQ(plain->GetLabelContent().GetTextFlags(), 25);
    // A thousand divided by the value's 4 choices.
    EXPECT_EQ(plain->StepDivisor, 250);

    MContent const label("Decay", MSet<char>(8));
    // The null value is accepted here, so a knob can be created without one.
    MKnob* const spanning = MControlBuilding::CreateLabelKnob(w, label, Text("D"), nullptr, 0);
    ASSERT_EQ(w.Layouts.GetCount(), 1);
    auto* const grid = dynamic_cast<MLayoutGrid*>(w.Layouts[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columns, 2);
    EXPECT_EQ(spanning->Layout, grid);
    // The knob draws its own label, so it takes the columns of both the label and the control.
    EXPECT_EQ(MLayoutGrid::GetColumnSpan(*spanning), 2);
    EXPECT_EQ(spanning->GetLabelContent().GetText(), Text("Decay"));
    EXPECT_EQ(spanning->GetLabelContent().GetTextFlags(), 25);
    // The flags become 25 in the knob's content only. Changing shared data in place would alter
    // the content the caller still holds.
    EXPECT_EQ(label.GetTextFlags(), 8) << "the caller's content is not changed";
    // A second one goes to the next row: the first one's span left its
    // second cell empty.
    MKnob* const next = MControlBuilding::CreateLabelKnob(w, MContent("Tone", MSet<char>(8)), Text("T"), nullptr, 0);
    ASSERT_GE(grid->cells.GetCount(), 3);
    EXPECT_EQ(grid->cells[0], spanning);
    EXPECT_EQ(grid->cells[1], nullptr);
    EXPECT_EQ(grid->cells[2], next);
}

TEST(ControlBuilding, OkCancelRowsMakeTheAskedButtonTheDefault)
{
    struct Case
    {
        // 0 asks for OK and 1 for Cancel. Other numbers, such as 2 or -1, leave the row without a
        // default button.
        int defaultButton;
        bool okDefault, cancelDefault;
    } const cases[] = {{0, true, false}, {1, false, true}, {2, false, false}, {-1, false, false}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.defaultButton);
        // A new rig for each case, so that layouts and default buttons of the case before cannot
        // be counted.
        MControlTestRig rig;
        MControl& w = *rig.Window;
        // OK comes back through this pointer and Cancel as the return value.
        MPtr<MButton, false> ok;
        MButton* const cancel =
            MControlBuilding::CreateOkCancelButtons(w, c.defaultButton, &ok, MContent(), MContent());
        ASSERT_NE(ok.Get(), nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(ok->GetContentRef().GetText(), Text("Ok"));
        EXPECT_EQ(cancel->GetContentRef().GetText(), Text("Cancel"));
        EXPECT_EQ(ok->GetContentRef().GetTextFlags(), 24);
        EXPECT_EQ(ok->ModalValue, MModalValue::Ok);
        EXPECT_EQ(cancel->ModalValue, MModalValue::Cancel);
        EXPECT_EQ(ok->MinimalClientSize.y, 24);
        EXPECT_EQ(cancel->MinimalClientSize.y, 24);
        // The buttons end a modal run through their ModalValue alone.
        EXPECT_EQ(ok->OnClick.GetHandlerCount(), 0) << "no click handler";
        EXPECT_EQ(IsDefault(w, *ok), c.okDefault);
        EXPECT_EQ(IsDefault(w, *cancel), c.cancelDefault);
        ASSERT_EQ(w.Layouts.GetCount(), 1);
        EXPECT_NE(dynamic_cast<MLayoutBottom*>(w.Layouts[0]), nullptr);
        EXPECT_EQ(ok->Layout, w.Layouts[0]);
        EXPECT_EQ(cancel->Layout, w.Layouts[0]);
    }
}

// What replaces a row button's text: anything with an image or a text (its
// text provider's when it has one); a content without either keeps it.
TEST(ControlBuilding, RowButtonsShowTheGivenContentUnlessItIsEmpty)
{
    MContent emptyText("", MSet<char>(8));
    MContent icon(MStdIcon::Process, MSet<unsigned char>());
    MContent provided("", MSet<char>(8));
    // The text stays empty, so this content counts as filled only if the provider is asked.
    provided.Edit().TextProvider = &ProvideApply;
    MContent apply("Apply", MSet<char>(8));
    struct Case
    {
        char const* name;
        MContent const* given;
        // "Ok" marks the cases where the buttons keep their own texts; the others name the text
        // that all three must show.
        char const* text;
        bool showsIcon;
    } const cases[] = {
        {"no data", nullptr, "Ok", false},      {"empty text", &emptyText, "Ok", false},
        {"icon only", &icon, "", true},         {"text provider", &provided, "Apply", false},
        {"plain text", &apply, "Apply", false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        MControlTestRig rig;
        MContent const given = c.given != nullptr ? *c.given : MContent();
        MPtr<MButton, false> ok;
        MButton* const cancel = MControlBuilding::CreateOkCancelButtons(*rig.Window, 0, &ok, given, given);
        MButton* const close = MControlBuilding::CreateCloseButton(*rig.Window, given);
        for (MButton* button : {ok.Get(), cancel, close})
        {
            MContent const shown = button->GetContentRef();
            // Kept texts differ from button to button, so they are compared after the loop and not
            // here.
            bool const keeps = std::string(c.text) == "Ok";
            if (!keeps)
            {
                EXPECT_EQ(shown.GetText(), Text(c.text));
            }
            ASSERT_NE(shown.GetData(), nullptr);
            // The icon number is compared only after the content is known to have an image of the
            // standard icon kind.
            bool const hasIcon = shown.GetData()->Has(MContentData::HasImage) &&
                                 shown.GetData()->ImageKind == MContentData::StdIcon &&
                                 shown.GetData()->Image.Number == MStdIcon::Process;
            EXPECT_EQ(hasIcon, c.showsIcon);
        }
        if (std::string(c.text) == "Ok")
        {
            EXPECT_EQ(ok->GetContentRef().GetText(), Text("Ok"));
            EXPECT_EQ(cancel->GetContentRef().GetText(), Text("Cancel"));
            EXPECT_EQ(close->GetContentRef().GetText(), Text("Close"));
        }
    }
}

TEST(ControlBuilding, ButtonRowsRunBeforeTheLayoutsThereWere)
{
    MControlTestRig rig;
    MControl& w = *rig.Window;
    // Two layouts are there first, so the test can see where the button row is put among them.
    MLayout* const vertical = new MLayoutVertical(w);
    MLayout* const top = new MLayoutTop(w);
    // A null pointer for OK is allowed; the button is still made, as the count of two controls in
    // the row shows below.
    MButton* const cancel = MControlBuilding::CreateOkCancelButtons(w, 0, nullptr, MContent(), MContent());
    ASSERT_EQ(w.Layouts.GetCount(), 3);
    EXPECT_NE(dynamic_cast<MLayoutBottom*>(w.Layouts[0]), nullptr);
    // The new row went to the front and moved both older layouts back by one, keeping their order.
    EXPECT_EQ(w.Layouts[1], vertical);
    EXPECT_EQ(w.Layouts[2], top);
    EXPECT_EQ(cancel->Layout, w.Layouts[0]);
    EXPECT_EQ(w.Layouts[0]->controls.GetCount(), 2);

    MButton* const close = MControlBuilding::CreateCloseButton(w, MContent());
    ASSERT_EQ(w.Layouts.GetCount(), 4);
    // The Close row also goes to the front, which moves the OK and Cancel row from index 0 to 1.
    EXPECT_EQ(close->Layout, w.Layouts[0]);
    EXPECT_EQ(close->ModalValue, MModalValue::Ok);
    EXPECT_TRUE(IsDefault(w, *close));
    EXPECT_EQ(close->GetContentRef().GetText(), Text("Close"));
    EXPECT_EQ(cancel->Layout, w.Layouts[1]);
}

// A modal button goes into the last layout; a container without any gets
// a bottom layout for it first.
TEST(ControlBuilding, ModalButtonsGoToTheLastLayoutOrANewBottomRow)
{
    MControlTestRig rig;
    MControl& w = *rig.Window;
    MButton* const first = MControlBuilding::CreateModalButton(w, MContent("Yes", MSet<char>(24)), MModalValue::Yes, 0);
    // The window had no layout, so the call had to make one before it could place the button.
    ASSERT_EQ(w.Layouts.GetCount(), 1);
    EXPECT_NE(dynamic_cast<MLayoutBottom*>(w.Layouts[0]), nullptr);
    EXPECT_EQ(first->Layout, w.Layouts[0]);
    EXPECT_EQ(first->ModalValue, MModalValue::Yes);
    EXPECT_FALSE(IsDefault(w, *first));
    MLayout* const vertical = new MLayoutVertical(w);
    MButton* const second = MControlBuilding::CreateModalButton(w, MContent("No", MSet<char>(24)), MModalValue::No, 1);
    // The vertical layout was added after the bottom one and is now the last, so the second button
    // does not join the first.
    EXPECT_EQ(second->Layout, vertical);
    EXPECT_TRUE(IsDefault(w, *second));
    // These buttons get no ID, so they have to be reached through the returned pointer.
    EXPECT_EQ(second->ID, MStringT<60>());
}

TEST(ControlBuilding, ContentReplacedUnsafelyIsNotRepainted)
{
    MControlTestRig rig;
    MButton* const button = new MButton(*rig.Window, Text("B"), MContent("One", MSet<char>(24)));
    button->Set(CF::AutoSize, false);
    button->Size = {40, 20};
    rig.Initialize();
    rig.Paint();
    // Repaints recorded per control (the rig's window repaints whole).
    rig.Window->Set(CF::FullRepaint, false);
    // Cleared by hand after the paint, so a flag found set later can only come from the calls
    // below.
    button->PaintingInfo.RepaintFlag = false;
    button->SetContentUnsafe(MContent("Two", MSet<char>(24)));
    EXPECT_EQ(button->GetContentRef().GetText(), Text("Two"));
    EXPECT_EQ(button->GetContentRef().GetData()->Alignment, 0) << "the button's InitContent ran";
    EXPECT_FALSE(button->PaintingInfo.RepaintFlag);
    // The counterpart on the same button: it proves that the flag can be set here, so the check
    // before it means something.
    button->SetContent(MContent("Three", MSet<char>(24)));
    EXPECT_TRUE(button->PaintingInfo.RepaintFlag) << "SetContent repaints";
}

TEST(ControlBuilding, ForwardedChangesAreTheOwnersChanges)
{
    MControlTestRig rig;
    MControl* const owner = new MControl(*rig.Window, Text("Owner"));
    MControl* const part = new MControl(*owner, Text("Part"));
    Counter counter;
    owner->OnChange.Add(&counter, &Counter::Notified);
    // The owner itself is the handler's target, so a change of the part is raised again as a
    // change of the owner.
    part->OnChange.Add(owner, &MControl::OnChangeForward);
    part->ExecuteOnChange();
    // Pumped twice because the forwarded change may be queued only while the first one is
    // delivered. A count of 1 also shows that it is not delivered twice.
    rig.Pump();
    rig.Pump();
    EXPECT_EQ(counter.changes, 1);
}

TEST(ControlBuilding, ValueButtonsDragInThousandthsOverTheirChoices)
{
    MControlTestRig rig;
    struct Case
    {
        // Four choices give 1000 / 4 = 250. A count of zero cannot be divided by and gives 1.
        int count, step;
    } const cases[] = {{4, 250}, {0, 1}};
    for (Case const& c : cases)
    {
        auto* const button = new MValueButton(*rig.Window, Text("V"), new MStandInValue(c.count, c.count != 0), 1);
        EXPECT_EQ(button->StepDivisor, c.step) << c.count;
        EXPECT_EQ(button->ControlType, MControlType::Value);
        EXPECT_TRUE(button->Has(CF::HoverHighlight));
        EXPECT_EQ(button->LayoutRatio.y, 0);
        EXPECT_EQ(button->OpacityMetric, MStyleMetrics::UnitAlphaValueButton);
        EXPECT_EQ(button->ColorMetric, MStyleMetrics::UnitColorizeValueButton);
        EXPECT_EQ(button->Opacity, 180);
    }
    // Without a value there is no count to ask for, and the step is the same 1 as for zero
    // choices.
    EXPECT_EQ((new MValueButton(*rig.Window, Text("N"), nullptr, 0))->StepDivisor, 1);
}

TEST(ControlBuilding, AButtonReactsToTheKeyReleaseOnly)
{
    MControlTestRig rig;
    MButton* const button = new MButton(*rig.Window, Text("B"), MContent("Go", MSet<char>(24)));
    Counter counter;
    button->OnClick.Add(&counter, &Counter::Clicked);
    // The press and the release are pumped separately, so a click raised by the press would
    // already be counted at the first check.
    button->PushKey({0, 0});
    rig.Pump();
    EXPECT_EQ(counter.clicks, 0);
    button->UnpushKey({0, 0});
    rig.Pump();
    EXPECT_EQ(counter.clicks, 1);
}

TEST(ControlBuilding, MultiLineStaticTextWraps)
{
    MControlTestRig rig;
    // The line breaks depend on real glyph widths, so the test is skipped without the font.
    if (!rig.LoadFonts())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    MStringT<60> const text = Text("a text that is far too long for one line of forty pixels");
    auto* const wrapped = new MStaticMultiLine(*rig.Window, Text("W"), text, MSet<char>(24));
    auto* const single = new MStatic(*rig.Window, Text("S"), MContent(text, MSet<char>(24)), 0);
    // The given 24 has become 8, the flags of wrapped text, while the single-line control is built
    // from the same text and flags.
    EXPECT_EQ(wrapped->GetContentRef().GetTextFlags(), 8);
    EXPECT_EQ(wrapped->LayoutRatio, V(100, 100));
    EXPECT_FALSE(wrapped->Has(CF::AllowUpperCase));
    EXPECT_TRUE(single->Has(CF::AllowUpperCase));
    rig.Initialize();
    // Both controls are measured for the same width of 40. The single line's height is the unit,
    // and the wrapped text must need more than two of them.
    int const oneLine = single->GetPlasticClientSize(0, 40);
    EXPECT_GT(oneLine, 0);
    EXPECT_GT(wrapped->GetPlasticClientSize(0, 40), 2 * oneLine);

    MContent const given(text, MSet<char>(24));
    // Setting content later has to turn 24 into 8 once more, or the text would fall back to one
    // line. It does so in the control's own content and leaves the given one alone.
    wrapped->SetContent(given);
    EXPECT_EQ(given.GetTextFlags(), 24) << "the caller's content stays one line";
    EXPECT_EQ(wrapped->GetContentRef().GetTextFlags(), 8);
    EXPECT_EQ(wrapped->GetContentRef().GetText(), text);
}

TEST(ControlBuilding, ThinContainersKeepTheirControlTypes)
{
    MControlTestRig rig;
    EXPECT_EQ((new MControlContainer(*rig.Window, Text("C")))->ControlType, MControlType::Control);
    EXPECT_EQ((new MDisplayContainer(*rig.Window, Text("D")))->ControlType, MControlType::Display);
}

TEST(ControlBuilding, TheRegistryFindsNamesWithoutRegardToCase)
{
    MControlXmlLoader const& loader = MControlXmlLoader::Get();
    MXmlItem lower(Text("button"));
    MXmlItem mixed(Text("Button"));
    MXmlItem upper(Text("BUTTON"));
    // One letter longer than a known name, so a lookup that matched only the beginning would be
    // caught.
    MXmlItem unknown(Text("buttons"));
    MControlXmlLoader::Creator* const creator = loader.GetCreator(lower);
    ASSERT_NE(creator, nullptr);
    // Comparing the pointers shows that every spelling leads to the same entry.
    EXPECT_EQ(loader.GetCreator(mixed), creator);
    EXPECT_EQ(loader.GetCreator(upper), creator);
    EXPECT_EQ(loader.GetCreator(unknown), nullptr);

    static constexpr MStringKey TypeKey("type");
    MXmlItem value(Text("value"));
    // The type is matched without regard to case as well, as the capitals show.
    value.SetAttribute(TypeKey, MVariant(Text("INT")));
    std::unique_ptr<MValue> made(loader.CreateValue(value));
    using IntValue = MValueNumber<int, int, 1, 0>;
    // The cast checks the exact value class, and a null result from the loader fails it too.
    EXPECT_NE(dynamic_cast<IntValue*>(made.get()), nullptr);
    value.SetAttribute(TypeKey, MVariant(Text("integer")));
    // An unknown type gives null, whereas a missing one throws, as the next step shows; callers
    // have to handle both.
    EXPECT_EQ(loader.CreateValue(value), nullptr);
    MXmlItem untyped(Text("value"));
    try
    {
        loader.CreateValue(untyped);
        // Reached only when nothing was thrown, so a silent return cannot pass.
        ADD_FAILURE() << "a value element without type was read";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(e.GetMessage(), Text("Could not find required attribute (type)."));
    }
}

// One modal run per way out: Return reaches the default OK button, a click
// on Cancel ends with cancel.
TEST(ControlBuilding, TheOkCancelRowEndsTheModalRun)
{
    MControlTestRig rig({200, 100});
    rig.LoadFonts();
    MPtr<MButton, false> ok;
    MButton* const cancel = MControlBuilding::CreateOkCancelButtons(*rig.Window, 0, &ok, MContent(), MContent());
    rig.Initialize();
    rig.Window->Initialize();
    // The click point is computed from the button's size, so the layout must have run by now.
    ASSERT_GT(cancel->Size.x, 0);
    V const onCancel(cancel->Position.x + cancel->Size.x / 2, cancel->Position.y + cancel->Size.y / 2);
    struct Way
    {
        char const* name;
        std::vector<E> events;
        int result;
    };
    auto key = [](int type)
    {
        E e;
        e.type = type;
        e.key = E::KeyReturn;
        return e;
    };
    // The press carries the left button flag and the release none, because the button is no longer
    // held by then. Both happen at the centre of Cancel.
    auto mouse = [&](int type, std::uint8_t flags)
    {
        E e;
        e.type = type;
        e.pos = onCancel;
        e.flags = flags;
        return e;
    };
    Way const ways[] = {
        {"Return", {key(E::KeyDown), key(E::KeyUp)}, MModalValue::Ok},
        {"click on Cancel", {mouse(E::LeftPress, E::FlagLeftButton), mouse(E::LeftRelease, 0)}, MModalValue::Cancel},
    };
    for (Way const& way : ways)
    {
        SCOPED_TRACE(way.name);
        std::size_t next = 0;
        // Feeds one event per step and ticks after it, so the press is handled before the release
        // arrives. Once the events are used up it only ticks.
        rig.gui.system.modalStep = [&](MControl& window)
        {
            if (next < way.events.size())
                window.EventDispatcher(way.events[next++]);
            rig.gui.Tick();
        };
        // Returns when a button ends the run, with that button's ModalValue: OK for Return, since
        // OK is the default, and Cancel for the click.
        EXPECT_EQ(rig.Window->DoModal(), way.result);
        // Both events must have been used; a run that ended on the press alone would leave one
        // behind.
        EXPECT_EQ(next, way.events.size());
    }
}
} // namespace MControlBuildingTest
