#pragma once

#include "modulation/MParameterExt.h"
#include "modulators/MADSR.h"
#include "parameters/MParameter.h"

// The parameters of an ADSR envelope model: wrapped continuous parameters
// whose edited and processing values are the model's own variables. A
// processing change tells the model to recompute; initialising any one of
// them brings all of the model's processing settings in line with the
// edited ones. The extension's registration comes with the extensions.
class MParameterExtADSR : public MParameterExt
{
public:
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
        // Binds the wrapper to one of the model's settings: edited and
        // processing variables, range, the variable's value as default, the
        // name and identifier, the host number.
        void SetDX(MADSR& model, int setting, double minimum, double maximum, MStringT<4> const& name,
                   MStringT<4> const& id, int hostNumber);
    };

    void AddParametersToPlugin(MAudioPluginBase& plugin) override;
};
