#pragma once

#include <cstdint>

#include "containers/MArray.h"
#include "modulation/MParameterExt.h"
#include "modulators/MADSR.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterFrequency.h"
#include "parameters/MParameterGain.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

class MModulationManager;

// The plug-in parameters of an ADSR envelope model: one wrapper per model
// value whose edited and processing values are the model's own variables,
// so host automation, the editor and the model's own editors all act on the
// same numbers. A processing change tells the model to rebuild; initialising
// any wrapper brings all fourteen processing values in line with the edited
// ones. Optional placeholders keep every parameter at a fixed place in the
// host's list whatever features are on. The extension stores nothing: the
// model stores its values. Main thread, except the processing setters (host
// automation on the audio thread; no lock, no allocation).
class MParameterExtADSR : public MParameterExt
{
public:
    // Bits of features.
    enum : std::uint8_t
    {
        TremoloFeatures = 1u << 0, // the hold-level and tremolo parameters exist
        ReservedSlots = 1u << 1    // placeholders are declared and registered
    };
    static constexpr int ReservedCount = 7;

    template <class P>
    class MCPTBase : public P
    {
    public:
        // P's processing step, then the model's processing-changed flag.
        bool SetParameterProcessing(double ratio) override;
        // P's, then the model's whole edited block over its processing block.
        void InitializeByEdited() override;

        MADSR* model = nullptr;
    };

    template <class P>
    class MCPT : public MCPTBase<P>
    {
    public:
        ~MCPT() override;
        // Declares the wrapper with the range min(a, b) .. max(a, b) and the
        // bound edited value as default, then binds it to the two model
        // variables; a field event reaches the parameter's change handler,
        // and every edited change of the wrapper also fires the model's
        // all-change event.
        void SetDX(MParameterExtADSR& extension, MStringT<60> const& name, MStringT<60> const& id, double a, double b,
                   double& edited, double& processing, MEvent<MOnNotifyParams, MHandlerNoAdditionals>* fieldEvent);
        // The same keeping the range and default of construction.
        void SetDX(MParameterExtADSR& extension, MStringT<60> const& name, MStringT<60> const& id, double& edited,
                   double& processing, MEvent<MOnNotifyParams, MHandlerNoAdditionals>* fieldEvent);
        // A placeholder: declared, unbound, without events.
        void SetDX(MParameterExtADSR& extension, MStringT<60> const& name, MStringT<60> const& id);
        // Binds the wrapper to one of the model's settings directly, with a
        // host number of its own (for owners without an extension).
        void SetDX(MADSR& model, int setting, double minimum, double maximum, MStringT<4> const& name,
                   MStringT<4> const& id, int hostNumber);

    private:
        void Declare(MParameterExtADSR& extension, MStringT<60> const& name, MStringT<60> const& id);
        void Bind(double& edited, double& processing, MEvent<MOnNotifyParams, MHandlerNoAdditionals>* fieldEvent);
    };

    using Time = MCPT<MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>>;
    using Level = MCPT<MParameterVolumeT<MValueVolume>>;
    using Percent = MCPT<MParameterDoubleT<MValuePercents, double>>;
    using Rate = MCPT<MParameterFrequency_GetSetLogT<MParameterDoubleT<MValueFrequencyLog, double>>>;

    MParameterExtADSR();
    ~MParameterExtADSR() override;

    // Binds the extension to model and declares its parameters (the owner
    // sets hostVisible, features and version first). registerWithPlugin
    // appends the extension to the plug-in's list, whose parameters the
    // plug-in then registers itself; with a manager every wrapper gets a
    // modulation processor.
    void Create(MAudioPluginBase& plugin, MADSR& model, MStringT<60> const& sectionName, char registerWithPlugin,
                MModulationManager* manager);
    // Registers the parameters for host automation under sectionName, in
    // the fixed order of the host list.
    void AddParametersToPlugin(MAudioPluginBase& plugin) override;
    // The model's edited values over its processing values, and its changed
    // flag (for the fields that have no wrapper).
    void OnInitializeByEdited(MOnNotifyParams& params);

    std::int32_t version = 0;
    char hostVisible = 0;
    MADSR* model = nullptr;
    MModulationManager* modulationManager = nullptr;
    MStringT<60> sectionName;
    std::uint8_t features = TremoloFeatures;
    Time delay;
    Time attack;
    Time hold;
    Time decay;
    Time release;
    Time tremoloFadeIn;
    Level sustain;
    Percent smoothing;
    Level holdLevel;
    Percent tremolo;
    Percent attackShape;
    Percent decayShape;
    Percent releaseShape;
    Rate tremoloRate;
    MPrivate::MArrayBase<Percent, ReservedCount> reserved;

private:
    bool Has(std::uint8_t feature) const { return (features & feature) != 0; }
};
