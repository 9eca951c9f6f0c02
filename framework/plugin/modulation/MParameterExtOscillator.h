#pragma once

#include "modulation/MParameterExt.h"
#include "modulation/MParameterExtEnvelope.h"
#include "modulators/MOscillator.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterEnum.h"

// The parameters of a signal-generator model. B selects the reaction to a
// processing change: 0 marks the oscillator changed, 1 changed with its
// harmonics regenerated (and an edited change regenerates the edited
// harmonics at once: on the main thread directly, on the audio thread by
// marking the oscillator for its next main-thread initialisation, so the
// audio thread allocates nothing). A is 1 for the one-value string lists.
class MParameterExtOscillator : public MParameterExt
{
public:
    template <class P, int A, int B>
    class MCPTBase : public P
    {
    public:
        bool SetParameterProcessing(double ratio) override;
        bool SetParameterEdited(double ratio) override;
        void InitializeByEdited() override;

        MOscillator* model = nullptr;

    private:
        void MarkProcessingChange();
    };

    template <class P, int B>
    class MCPT : public MCPTBase<P, 0, B>
    {
    public:
        ~MCPT() override;
        // Binds a continuous wrapper to an edited and a processing variable.
        void SetDX(MOscillator& model, typename P::Number* edited, typename P::Number* processing, double minimum,
                   double maximum, MStringT<4> const& name, MStringT<4> const& id, int hostNumber);
    };

    template <int B>
    class MCPBoolT : public MCPTBase<MParameterBool, 0, B>
    {
    public:
        ~MCPBoolT() override;
        void SetBX(MOscillator& model, char* state, MStringT<4> const& name, MStringT<4> const& id, int hostNumber);
    };

    // The points of one of the oscillator's envelopes; a processing change
    // also marks the oscillator changed.
    class MParameterOscillatorEnvelope : public MParameterExtEnvelope
    {
    public:
        MParameterOscillatorEnvelope(MEnvelope& envelope, MOscillator& oscillator);
        ~MParameterOscillatorEnvelope() override;
        void SetParameterProcessing(int index, double ratio) override;

        MOscillator* oscillator;
    };

    void AddParametersToPlugin(MAudioPluginBase& plugin) override;
};
