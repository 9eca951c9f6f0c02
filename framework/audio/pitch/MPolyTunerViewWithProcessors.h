#pragma once

// The pitch processors behind one of the editor's tuner views, as far as
// their owner (the product's custom data) holds them: an object it owns and
// deletes. The detection and the view come with the editor's tuner display.
class MPolyTunerViewWithProcessors
{
public:
    MPolyTunerViewWithProcessors() = default;
    MPolyTunerViewWithProcessors(MPolyTunerViewWithProcessors const&) = delete;
    MPolyTunerViewWithProcessors& operator=(MPolyTunerViewWithProcessors const&) = delete;
    virtual ~MPolyTunerViewWithProcessors() = default;
};
