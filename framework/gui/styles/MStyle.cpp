#include "styles/MStyle.h"

MStyle::~MStyle() = default;

int MStyle::ConvertStandardX(int x)
{
    return x;
}

int MStyle::ConvertStandardY(int y)
{
    return y;
}

MStyle& MStyle::GetStyleForWindow(MControl&)
{
    return *this;
}

unsigned char MStyle::GetTextShadowAlpha(MControl&)
{
    return 255;
}
