#pragma once

// The plane vector is shared with the graphics library, so it lives in the
// kernel; this header keeps the audio code's include working.
#include "containers/MVector2D.h"
