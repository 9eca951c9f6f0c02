/*
 * Supplies neutral defaults for a style without scaling, collapsing or per-control resources, so a
 * derived style overrides only what differs and must still answer the pure virtual queries.
 */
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

void MStyle::InitControl(MControl&) {}

void MStyle::DestroyControl(MControl&) {}

MVector2DT<int> MStyle::GetCollapsedControlSize(MControl&)
{
    return {0, 0};
}

void MStyle::SetMinimalSizeAfterCollapse(MControl&) {}
