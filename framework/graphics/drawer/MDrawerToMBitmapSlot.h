#pragma once

// The scheme of every drawing slot of MDrawerToMBitmap, for the .cpp files
// that define slots (this folder's MDrawerToMBitmap*.cpp): after its own
// precondition a slot calls MDrawerToMBitmapSlot::Run with its place name,
// operation and operand colour and a generic lambda that calls the family
// member on the target with the operand it is given.

#include "raster/MColorOpDispatch.h"
#include "runtime/MException.h"

namespace MDrawerToMBitmapSlot
{
// Nothing without a target or for an operation outside 1..26; otherwise
// draw(*target, operand), operand the operation's whose Color is color,
// inside the catch-all of place: an MException ends it quietly, anything
// else goes to MFATALEXCEPTION as "SYSTEM EXCEPTION! " + place. Pixels
// already written stay.
template <class Draw>
void Run(MBitmap* target, char const* place, MColorOp::Enum op, MColor color, Draw&& draw)
{
    if (target == nullptr)
        return;
    MCatchAll(place, [&] { MColorOpDispatch::WithOperand(op, color, [&](auto operand) { draw(*target, operand); }); });
}
} // namespace MDrawerToMBitmapSlot
