#pragma once

#include "events/MEvent.h"

// The notifications of a signal generator that its parameter wrappers listen
// on and forward to. A setting's change event is fired by whatever edits
// that setting directly (an editor of the oscillator); an item event carries
// the index of the changed element of one of the arrays; the group events
// collect the wrappers' own changes, one per family of settings. Main
// thread.
struct MOscillatorParameterEvents
{
    // The basic settings.
    MEvent<MOnNotifyParams> shapePosition;
    MEvent<MOnNotifyParams> envelopeDepth;
    MEvent<MOnNotifyParams> stepDepth;
    MEvent<MOnNotifyParams> smoothness;
    // The advanced shape settings.
    MEvent<MOnNotifyParams> phase;
    MEvent<MOnNotifyParams> skew;
    MEvent<MOnNotifyParams> fullSkew;
    MEvent<MOnNotifyParams> halve;
    MEvent<MOnNotifyParams> invert;
    MEvent<MOnNotifyParams> customSampleDepth;
    MEvent<MOnNotifyParams> postScale;
    MEvent<MOnNotifyParams> postAdd;
    // The harmonic generator's settings.
    MEvent<MOnNotifyParams> harmonicity;
    MEvent<MOnNotifyParams> slope;
    MEvent<MOnNotifyParams> fullness;
    MEvent<MOnNotifyParams> fundamentalMinimum;
    MEvent<MOnNotifyParams> sampleRatio;
    MEvent<MOnNotifyParams> sharpen;
    MEvent<MOnNotifyParams> noise;
    MEvent<MOnNotifyParams> clean;
    MEvent<MOnNotifyParams> compress;
    MEvent<MOnNotifyParams> harmonize;

    // The arrays: the item is the 0-based index of the changed element.
    MEvent<MOnItemParams<int>> stepValues;
    MEvent<MOnItemParams<int>> stepTypes;
    MEvent<MOnItemParams<int>> shapeHarmonicLevels;
    MEvent<MOnItemParams<int>> shapeHarmonicPhases;
    MEvent<MOnItemParams<int>> harmonicMagnitudes;
    MEvent<MOnItemParams<int>> harmonicPhases;

    // The families.
    MEvent<MOnNotifyParams> basicGroup;
    MEvent<MOnNotifyParams> advancedShapeGroup;
    MEvent<MOnNotifyParams> stepSequencerGroup;
    MEvent<MOnNotifyParams> generatorGroup;
    MEvent<MOnNotifyParams> harmonicsGroup;
};
