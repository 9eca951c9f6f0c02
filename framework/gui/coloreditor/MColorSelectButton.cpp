/*
 * Opens a modal colour editor on a click and copies its colour back into the button. While the
 * window is open each edit goes through OnEditorChange, so the button and its listeners follow
 * live; when it closes, Ok takes the editor's last colour and any other result puts the earlier
 * one back. The change event fires on closing in both cases.
 */
#include "coloreditor/MColorSelectButton.h"
#include "controls/MControlBuilding.h"

#include "coloreditor/MColorEditor.h"
#include "core/MControlType.h"
#include "core/MModalRun.h"
#include "core/MModalValue.h"
#include "core/MWindowsModule.h"
#include "core/MStyleEnums.h"

#include <memory>
#include <utility>

namespace MColorSelectButtonImpl
{
// The GUI module's root control of control; control itself outside a
// module.
MControl& RootOf(MControl& control)
{
    MWindowsModule* const module = control.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : control;
}
} // namespace MColorSelectButtonImpl

MColorSelectButton::~MColorSelectButton() = default;

void MColorSelectButton::OnEditorChange(MOnNotifyParams& params)
{
    if (auto* const editor = dynamic_cast<MColorEditor*>(params.Control))
        SetColor(editor->GetValuesColor());
    ExecuteOnChange();
}

void MColorSelectButton::Click(MVector2DT<int> const& position)
{
    MButton::Click(position);
    // Copied before the editor opens, because live edits overwrite the button's own colour: red
    // dragged to blue and then cancelled becomes red again from this copy.
    MColor const remembered = GetColor();
    auto editor = std::make_unique<MColorEditor>(MColorSelectButtonImpl::RootOf(*this), MStringT<60>("ColorEditor"),
                                                 MTypeStorage<MColor, MColor const&>());
    MControlBuilding::CreateOkCancelButtons(*editor, 0, nullptr, MContent(), MContent());
    editor->MakeWindow(this, MStringT<60>("Select a color"), 0, {0, 0}, {1, 1}, 0);
    editor->ControlType = MControlType::Window;
    editor->SetCaptionType(MCaptionType::Normal);
    editor->FirstInitialize();
    // Sets the previous swatch too, so the editor offers the starting colour as a way back. No
    // handler is attached yet, so opening reports no change.
    editor->SetColorEdited(MTypeStorage<MColor, MColor const&>(GetColor()), 1, 1);
    editor->OnChange.Add(this, &MColorSelectButton::OnEditorChange);
    // Ok or not is taken when the window closes (inside a host after this
    // click has answered); the run ends with this button.
    MModalRun::Open(*this, std::move(editor),
                    [this, remembered](MColorEditor& closed)
                    {
                        SetColor(closed.ModalResult == MModalValue::Ok ? closed.GetValuesColor() : remembered);
                        ExecuteOnChange();
                    });
}
