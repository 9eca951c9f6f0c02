#pragma once

#include "events/MEvent.h"
#include "text/MString.h"

// The record of a confirmed text (the text-entry window's text event).
struct MOnStringParams : MOnNotifyParams
{
    MStringT<60> Text;

    MOnStringParams() = default;
    MOnStringParams(MEventProcessor* processor, MControl* control, MStringT<60> const& text)
        : MOnNotifyParams(processor, control), Text(text)
    {
    }
};
