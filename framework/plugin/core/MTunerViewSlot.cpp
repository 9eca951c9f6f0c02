/*
 * Defines four hook pointers that start null, so a caller must test each one before calling
 * through it.
 */
#include "core/MTunerViewSlot.h"

void (*MTunerViewHooks::Destroy)(MPolyTunerViewWithProcessors* view) = nullptr;
void (*MTunerViewHooks::Initialize)(MPolyTunerViewWithProcessors& view, double sampleRate) = nullptr;
void (*MTunerViewHooks::Feed)(MPolyTunerViewWithProcessors& view, float* samples, int count) = nullptr;
void (*MTunerViewHooks::Invalidate)(MPolyTunerViewWithProcessors& view) = nullptr;
