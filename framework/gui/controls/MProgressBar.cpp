/*
 * Turns three directly set numbers, Minimum, Maximum and Value, into a fraction and a percentage
 * text, and paints that text centred in the client rectangle. Nothing is cached: the text is
 * worked out from the current numbers at each paint, and the numbers are not checked against each
 * other. An empty range counts as finished in both forms.
 */
#include "controls/MProgressBar.h"

#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "fonts/MFont.h"
#include "core/MStyle.h"
#include "xml/MXmlItem.h"

#include <cmath>

namespace MProgressBarImpl
{
// The attribute GetAttribute hands back is the one HasAttribute has just found, so the two calls
// belong together. An absent attribute leaves the target at its earlier value.
void ReadDouble(MXmlItem& item, char const* name, double& into)
{
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>(name))))
        into = item.GetAttribute().GetDouble();
}
} // namespace MProgressBarImpl

MProgressBar::MProgressBar(MControl& parent, MStringT<60> const& id) : MControl(parent, id)
{
    ControlType = MControlType::ProgressBar;
    LayoutRatio.y = 0;
    Set(ControlFlag::TabStop, false);
    Set(ControlFlag::Passive, true);
}

MProgressBar::~MProgressBar() = default;

double MProgressBar::GetRatio(double value) const
{
    if (Maximum == Minimum)
        return 1.0;
    // The result is not clamped: with 0 to 100, a value of 150 gives 1.5 and -50 gives -0.5.
    return (value - Minimum) / (Maximum - Minimum);
}

MStringT<60> MProgressBar::GetText() const
{
    // For 0 to 200, a Value of 25 is 12.5 and shows as 12%, while 75 is 37.5 and shows as 38%.
    double const p = Maximum == Minimum ? 100.0 : (Value - Minimum) * 100.0 / (Maximum - Minimum);
    // The default rounding mode rounds ties to the even neighbour; a value
    // that is not a number or beyond 64 bits shows as 0.
    double const rounded = std::nearbyint(p);
    long long const whole = std::isfinite(rounded) && std::fabs(rounded) < 9.0e18 ? static_cast<long long>(rounded) : 0;
    MStringT<60> text(whole);
    text << "%";
    return text;
}

void MProgressBar::LoadDefinition(MXmlItem& item)
{
    MControl::LoadDefinition(item);
    MProgressBarImpl::ReadDouble(item, "min", Minimum);
    MProgressBarImpl::ReadDouble(item, "max", Maximum);
    MProgressBarImpl::ReadDouble(item, "value", Value);
}

void MProgressBar::GetMinimalClientAreaSize(int& width, int& height)
{
    MStyle* const style = GetWindowStyle();
    // Without a style both outputs keep what the caller put in them.
    if (style == nullptr)
        return;
    MVector2DT<int> const size = style->GetFont(Font, this, GetControlState()).GetTextSize(MStringT<60>("100%"));
    width = size.x;
    height = size.y;
}

int MProgressBar::DetectResizability()
{
    return 1;
}

void MProgressBar::Paint(MDrawer& drawer)
{
    MStyle* const style = GetWindowStyle();
    if (style == nullptr)
        return;
    MColor color = drawer.GetColor(MStdColor::Shape);
    int const unit = drawer.GetMetrics(MStyleMetrics::UnitAlphaProgressBar);
    // Adding 1 lets full alpha reach the whole unit: alpha 255 with unit 128 gives 256 * 128 / 256
    // = 128. The result must fit a byte, so at alpha 255 a unit of 256 would wrap to 0.
    color.A = static_cast<unsigned char>((color.A + 1) * unit / 256);
    MFont& font = style->GetFont(Font, this, GetControlState());
    drawer.AlignedTextOut(font, ClientRect, GetText(), MSet<char>(25), color, MColorOp::AlphaBlend);
}

void MProgressBar::GetHelpInfo(MXmlItem& item)
{
    MControl::GetHelpInfo(item);
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>(HelpInfoControlName)), MVariant("Progress-bar"));
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>(HelpInfoControlAttribute)),
                      MVariant(MStringT<60>("Progress bar shows the state during a time-consuming operation. The "
                                            "operation is finished when the progress percentage reaches 100%.")));
}

bool MProgressBar::HasHelpInfo() const
{
    return true;
}
