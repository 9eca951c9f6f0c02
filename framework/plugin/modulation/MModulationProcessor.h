#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/MPresetBase.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "modulation/MModulationProcessorData.h"
#include "text/MString.h"
#include "threads/MLock.h"

class MAudioPluginBase;
struct MVoiceInfo;
class MModulationManager;
class MModulationSource;
class MParameterWithGUI;
class MPlugin;
class MXmlStore;

// The modulation matrix of one continuous parameter: four rows of four
// source slots (rows and slots in use are always the first ones), an
// optional output curve, a depth and an analog-drift amount. Per voice it
// computes the offset it adds to the parameter's ratio (0..1): per sample
// (GenerateModulationValues) or once per block (GetModulationValue).
//
// A row starts from its first slot (the source's value, inverted and curved
// by the slot, mapped to -1..1 when the row is "up and down", times the
// slot's amount) and folds every further slot in with the slot's op; the
// rows are summed, passed through the output curve when it is on, scaled by
// the depth, and the voice's analog drift is added.
//
// Owned by the modulated parameter (MParameterDoubleBase::EnableModulation);
// the manager and the parameter are borrowed and outlive it. Construction,
// texts and Store run on the main thread or the thread of a state store or
// load; generation on the audio thread, where it allocates nothing once the
// manager has reserved the scratch blocks for the longest block
// (MModulationManager::SetMaximumBlock). The slot curves are read under the
// slot's lock, the output curve under the processor's; Store takes the same
// locks and never overlaps a block.
class MModulationProcessor : public MPresetBase
{
public:
    static constexpr int Rows = MModulationProcessorData::Rows;
    static constexpr int Slots = MModulationProcessorData::Slots;

    // A processor of no parameter, without manager or plug-in (its
    // parameters carry no prefix and are nobody's).
    MModulationProcessor();
    // Declares the eighteen parameters on plugin: the depth ("Depth"), the
    // analog drift ("Analog drift", id "Analog"), then the slot amounts A1 ..
    // D4, each named after the parameter: name + " mod  - " + name.
    MModulationProcessor(MModulationManager& manager, MParameterWithGUI& parameter, MPlugin* plugin);
    MModulationProcessor(MModulationProcessor const&) = delete;
    MModulationProcessor& operator=(MModulationProcessor const&) = delete;
    ~MModulationProcessor() override;

    bool IsCircular() const { return circular; }
    void SetCircular(bool on) { circular = on; }
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }
    int GetRowCount() const { return rowCount; }
    // Limited to 0..4.
    void SetRowCount(int count);
    int GetSlotCount(int row) const { return slotCounts[row]; }
    void SetSlotCount(int row, int count);
    bool IsTransformationEnabled() const { return transformationEnabled; }
    void SetTransformationEnabled(bool on) { transformationEnabled = on; }
    MEnvelope& GetTransformation() { return transformation; }
    MLock& GetSynchronizer() { return synchronizer; }
    MModulationProcessorData& GetData() { return *data; }
    MModulationProcessorData::Item& GetItem(int row, int slot) { return data->items[row][slot]; }

    MModulationManager* GetManager() const { return manager; }
    MParameterWithGUI* GetParameter() const { return parameter; }
    MPlugin* GetPlugin() const { return plugin; }
    // The manager is going away before the processor.
    void ForgetManager() { manager = nullptr; }

    // Registers the depth, the analog drift and the sixteen amounts for host
    // automation under the section, in that order.
    void AddParametersToPlugin(MAudioPluginBase& plugin, MStringT<60> const& section);

    // Two-way store in the archive's current element (the owner's "MOD"
    // element). Saving writes only what differs from the defaults; loading
    // gives everything missing its default and resets the slots and rows
    // beyond the stored counts.
    void Store(MXmlStore& store);

    // ---- generation (audio thread) ---------------------------------------
    // Analog drift applies: the plug-in's switch on, not blocked, and this
    // parameter's amount above 1e-8.
    bool IsAnalogDriftEnabled() const;
    // No drift, and every slot in use reads a constant or switched-off
    // source (true with no slot in use). Enabled is not looked at.
    bool IsConstantAlways() const;
    // The offset for the voice's block of n samples, in double precision,
    // with a fresh drift draw.
    double GetModulationValue(MVoiceInfo const& voice, int n);
    // ratio + that offset, wrapped into [0, 1) when circular, else limited to
    // 0..1.
    double GetModulationValue(double ratio, MVoiceInfo const& voice, int n);
    // out[0..n) := the per-sample offsets of the voice's block (drift from
    // the voice's next drift state).
    void GenerateModulationValues(MVoiceInfo const& voice, float* out, int n);
    // Adds the offsets to n ratios, then wraps or limits them; nothing when
    // the matrix is off, or has no row and no drift.
    template <class F>
    void GenerateModulation(MVoiceInfo const& voice, F* values, int n);
    // The same for samples first .. first + count - 1 of a block of n: the
    // block's offsets are generated when first is 0 (or the block changed)
    // and kept for the later parts of the same voice block.
    void GenerateModulation(MVoiceInfo const& voice, float* values, int first, int count, int n);
    // Would GenerateModulation change anything.
    bool Modulates() const;

    // Room for blocks of up to maximumBlock samples (main thread).
    void Reserve(int maximumBlock);

private:
    // The source of a slot in use, or null when the slot has none (or names
    // an index the manager does not have).
    MModulationSource* SourceOf(MModulationProcessorData::Item const& item) const;
    // The source of a slot that generation reads: none for a slot without
    // one, with a source the voice keeps no stream for, or switched off.
    MModulationSource* UsableSource(MVoiceInfo const& voice, MModulationProcessorData::Item const& item) const;
    void StoreRow(MXmlStore& rowStore, int row);
    void ResetRowsFrom(int row);
    void StoreOutputCurve(MXmlStore& store);
    float* Scratch(std::vector<float>& block, int n);
    void AddDrift(MVoiceInfo const& voice, float* out, int n);
    double DriftAmount() const;

    MModulationManager* manager = nullptr;
    MParameterWithGUI* parameter = nullptr;
    MPlugin* plugin = nullptr;
    std::unique_ptr<MModulationProcessorData> data;
    bool enabled = true;
    bool circular = false;
    std::int32_t rowCount = 0;
    std::int32_t slotCounts[Rows] = {};
    bool transformationEnabled = false;
    MLock synchronizer;
    MEnvelope transformation;
    MEnvelopeComputer transformationComputer;

    // Scratch for one generation: the target of rows 1 to 3, the
    // transformed stream of a slot, and the offsets that GenerateModulation
    // keeps for the rest of a voice block.
    std::vector<float> rowBlock;
    std::vector<float> streamBlock;
    std::vector<float> offsetBlock;
    MVoiceInfo const* offsetVoice = nullptr;
    std::uint32_t offsetSerial = 0;
    int offsetCount = 0;
};
