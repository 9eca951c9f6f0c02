#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "core/MAudioPlugin.h"
#include "parameters/MParameter.h"

class MXmlItem;

// One multiparameter, as far as the plug-in core creates and registers it:
// owner, index and its own parameter, which a product may show to the host
// instead of every other parameter. Its links, modes and processing come
// with the multiparameters. Main thread.
class MAudioPlugin::MMultiParameter
{
public:
    // The host-visible parameter; its edited ratio is the value.
    class MValueParameter : public MParameterWithGUI
    {
    public:
        explicit MValueParameter(MMultiParameter& owner_) : owner(owner_) {}
        double GetParameterEdited() override { return owner.value; }
        double GetParameterProcessing() override { return owner.processingValue; }
        bool SetParameterEdited(double ratio) override;
        bool SetParameterProcessing(double ratio) override;

        MMultiParameter& owner;
    };

    explicit MMultiParameter(MAudioPlugin& plugin);
    virtual ~MMultiParameter();

    // Registers the multiparameter's parameter in the plug-in's registry.
    virtual void AddAutomation();
    virtual char UpdateParameterSet();
    // The processing half, completed with the multiparameters: set-up, the
    // per-block questions and the two per sub-block steps (audio thread).
    // Here: nothing, mode 0, no interpolated processing.
    virtual void Initialize();
    virtual bool RequiresInterpolatedProcessing() const;
    virtual int GetMode() const;
    virtual void ProcessMetersBeforeAudioProcessing(int n);
    virtual void ProcessBeforeAudioProcessing(int n);
    // Parameter links, completed with the owner's link sets: re-resolves
    // every target from its stored identifier after the parameter set
    // changed (main thread), and whether a parameter is a target. Here:
    // no links.
    virtual void UpdateParameterAssociation();
    virtual bool IsAttachedTo(MParameter& parameter) const;

    MValueParameter& GetParameter() { return parameter; }

    // ---- stored state, as far as the plug-in's state needs it -----------
    bool IsDefined() const { return defined; }
    virtual void SetUndefined();
    // Two-way stores of the settings and of the parameter links, each in
    // the multiparameter's own element. Loading an element defines it.
    virtual void StoreSettings(MXmlStore& store);
    virtual void StoreParameters(MXmlStore& store);
    // Empties the list of parameter links.
    virtual void ClearParameters();
    // Whether a multiparameters-only state sets this one's value: not a
    // trigger with its trigger flag, and storable (in presets: storable in
    // presets).
    bool IsLoadedFromValues(bool preset) const;
    // Sets the edited and processing value, clamped to the range.
    void SetLoadedValue(double v);
    // The value in product presets: written when storable (in presets:
    // storable in presets) as the attribute named by the 1-based index, a
    // ratio with 10 decimals; loading reads it (a missing one gives the
    // default 0), notes it in list at the index and processes.
    void SaveValue(MXmlItem& item, char preset);
    void LoadValue(MXmlItem& item, MStaticList<double, 0>* list, char preset);
    // A random value (smart: a small step around the current one).
    virtual void Randomize(char smart);
    virtual void UpdateAfterLoading();
    virtual void NotifyValueChange();
    // Re-applies the multiparameter's value to its linked parameters; the
    // links come with the multiparameters, nothing here.
    virtual void Process(char withSlew, char force);

    MAudioPlugin* owner;
    int index = 0;
    // "ControlsMPs": the multiparameter drives other multiparameters.
    std::uint8_t controlsMPs = 0;
    MValueParameter parameter{*this};
    bool defined = false;
    double value = 0.0;
    double processingValue = 0.0;
    double minimum = 0.0;
    double maximum = 1.0;
    bool trigger = false;
    bool storable = true;
    bool storableInPresets = true;
};
