/*
 * Holds the shared lifetime of a style and the neutral answers a concrete style inherits unless it
 * overrides them: colours and lengths pass through unchanged, hooks do nothing, and queries give
 * fixed values. Only Duplicate refuses, by throwing.
 */
#include "core/MStyle.h"

#include "core/MControl.h"

#include "runtime/MException.h"
#include "runtime/MModule.h"

MStyle::~MStyle() = default;

int MStyle::AddReference()
{
    // The count starts at 0, so the first holder's call returns 1; fetch_add itself gives the
    // value before the addition.
    return referenceCount.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int MStyle::Release()
{
    // The result is kept in a local because the member is gone after the delete. From 2 holders
    // this gives 1 and the style lives on; from 1 it gives 0 and deletes it, so a counted style
    // must come from new.
    int const left = referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

MStyle& MStyle::GetStyleForWindow(MControl&)
{
    return *this;
}

MStringT<60> MStyle::GetResourcePath()
{
    if (!resourceFolder.IsEmpty())
        return resourceFolder;
    return MModule::GetDataPath_Global(MStringT<60>("MStyles"));
}

void MStyle::GetResourceList(MStringList&) {}
void MStyle::LoadConfiguration(MXmlItem&) {}
void MStyle::SaveConfiguration(MXmlItem&) {}

bool MStyle::IsSameConfiguration(MXmlItem&)
{
    return false;
}

MStyle* MStyle::Duplicate()
{
    throw MException(MStringT<60>("Service \"Clone style\" is not implemented."), MException::NotImplemented);
}

void MStyle::Initialize(MWindowsModule& theModule)
{
    module = &theModule;
}

MControl* MStyle::ShowConfiguration(MControl&)
{
    return nullptr;
}

MColor MStyle::GetInactiveColor(MControl*)
{
    return MColor();
}

MColor MStyle::AdjustColor(MColor color, MControl*, MControlState::Set)
{
    return color;
}

unsigned char MStyle::GetTextShadowAlpha(MControl&)
{
    return 255;
}

MVector2DT<int> MStyle::GetDefaultLayoutBorder(MControl&)
{
    return {0, 0};
}

int MStyle::ConvertStandardX(int x)
{
    return x;
}

int MStyle::ConvertStandardY(int y)
{
    return y;
}

double MStyle::GetResizeFactor()
{
    return 1.0;
}

void MStyle::PreparePainting(MControl&) {}
void MStyle::CreateWindowBorderAlphaMask(MControl&, MAlphaMask&) {}

void MStyle::GetKnobMinimalClientAreaSize(MKnob&, int& x, int& y)
{
    x = 0;
    y = 0;
}

MRectT<int> MStyle::GetHeightSquare(MControl const& control)
{
    // A control of size 80 x 20 gives (0, 0, 20, 20); the width plays no part.
    int const side = control.IsCollapsed() ? control.CollapsedSize.y : control.Size.y;
    return MRectT<int>(0, 0, side, side);
}

MColor MStyle::GetValueButtonColor(MControlValue&)
{
    return MColor();
}

MColor MStyle::GetSelectorColor(MSelector&)
{
    return MColor();
}

MColor MStyle::GetBarMeterColor(MControl&)
{
    return MColor();
}

void MStyle::StyleUpdated() {}
