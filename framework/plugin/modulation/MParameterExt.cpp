/*
 * Defines the base class's virtual destructor in a single translation unit.
 */
#include "modulation/MParameterExt.h"

MParameterExt::~MParameterExt() = default;
