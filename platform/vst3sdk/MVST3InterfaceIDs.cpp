// Interface identifiers whose definition the SDK package leaves out (the
// full SDK defines them with its view helpers): defined here with the SDK's
// own macro from the identifier its header declares.
#include "pluginterfaces/gui/iplugview.h"

namespace Steinberg
{
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
} // namespace Steinberg
