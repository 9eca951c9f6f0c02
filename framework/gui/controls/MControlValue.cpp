#include "controls/MControlValue.h"

#include "fonts/MFont.h"
#include "styles/MStyle.h"
#include "values/MValue.h"

MControlValue::MControlValue(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, MValue* maxValue,
                             char ownsMaxValue)
    : MControl(parent, id), Value(value), MaxValue(maxValue), OwnsValue(ownsValue), OwnsMaxValue(ownsMaxValue)
{
}

MControlValue::~MControlValue()
{
    if (OwnsValue)
        delete Value;
    if (OwnsMaxValue)
        delete MaxValue;
}

void MControlValue::Actualise()
{
    {
        MLockerT<1> lock(ContentLock);
        ActualiseContent();
    }
    MControl::Actualise();
}

void MControlValue::ActualiseContent()
{
    Content = Value != nullptr ? Value->GetContent() : MContent();
}

void MControlValue::GetMinimalClientAreaSize(int& width, int& height)
{
    width = height = 0;
    MStyle* const style = GetWindowStyle();
    if (style == nullptr)
        return;
    MLockerT<1> lock(ContentLock);
    MVector2DT<int> const size =
        MeasureContent(GetContentRef(), style->GetFont(MStdFont::ControlFont, this, GetControlState()), *style);
    width = size.x;
    height = size.y;
}

MVector2DT<int> MControlValue::MeasureContent(MContent const& content, MFont& font, MStyle& style)
{
    MVector2DT<int> const text = font.GetTextSize(content.GetText());
    return MVector2DT<int>(text.x + 2 * style.GetMetrics(MStyleMetrics::XBorderInMContent),
                           text.y + 2 * style.GetMetrics(MStyleMetrics::YBorderInMContent));
}
