#include "values/MValuePrevIn.h"

MValuePrevIn::MValuePrevIn(Storage const& storage, double minimum, double maximum)
    : MValueDryWet(storage, minimum, maximum)
{
    SetFormat("{0}% prev, {1}% dry");
}

MValuePrevIn::~MValuePrevIn() = default;

MValuePrevOut::MValuePrevOut(Storage const& storage, double minimum, double maximum)
    : MValueDryWet(storage, minimum, maximum)
{
    SetFormat("{0}% out, {1}% prev");
}

MValuePrevOut::~MValuePrevOut() = default;
