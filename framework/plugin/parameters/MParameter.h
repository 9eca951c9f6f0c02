#pragma once

#include <cstdint>

#include "events/MEvent.h"
#include "text/MString.h"

class MPlugin;
class MXmlStore;

// The object behind one user setting of a plug-in or effect module: flags,
// host number, owner, six events, and two values exchanged as ratios 0..1
// (the edited value and the processing value). The bodies here are the
// defaults of a kind that adds nothing; the concrete kinds override them.
// Main thread, except the setters that host automation calls on the audio
// thread.
class MParameter : public MEventTarget
{
public:
    // Bits of the flag word.
    enum Flag : std::uint32_t
    {
        FlagStepped = 1u << 1,
        FlagNotAutomated = 1u << 2,
        FlagAutomatable = 1u << 3,
        FlagHostVisible = 1u << 4,
        FlagConnected = 1u << 5,
        FlagNotifyOwner = 1u << 6,
        FlagStored = 1u << 15
    };

    MParameter() = default;
    MParameter(MParameter const&) = delete;
    MParameter& operator=(MParameter const&) = delete;
    ~MParameter() override;

    virtual int GetParameterType();
    virtual MStringT<60> GetHelpMessage();
    virtual void SetParameterProcessing(double ratio);
    virtual bool SetParameterEdited(double ratio);
    virtual double GetParameterProcessing();
    virtual double GetParameterEdited();
    virtual void InitializeByEdited();
    virtual void CopyValueToPrevious();
    virtual double GetParameterDefaultValue();
    virtual MStringT<60> GetParameterName(char forHost);
    virtual bool HasParameterIDForHost();
    virtual MStringT<60> GetParameterIDForHost(char full);
    virtual MStringT<60> GetParameterValueTextFrom01(double ratio);
    virtual double ParseParameterValueText(MStringT<60> const& text);
    virtual void Store(MXmlStore& store, char trimmed);

    // section, " - " (left out when section ends in "- ") and name; the
    // non-empty one alone when the other is empty.
    static MStringT<60> AppendSectionName(MStringT<60> const& section, MStringT<60> const& name);

    bool HasFlag(std::uint32_t flag) const { return (flags & flag) != 0; }
    void SetFlag(std::uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

    int hostNumber = 0;
    std::uint32_t flags = FlagAutomatable | FlagHostVisible | FlagNotifyOwner | FlagStored;
    MEvent<MOnNotifyParams> OnChange;
    MEvent<MOnNotifyParams> OnChangeProcessing;
    MEvent<MOnNotifyParams> OnChangeEdited;
    MEvent<MOnNotifyParams> OnStartAutomation;
    MEvent<MOnNotifyParams> OnSendAutomation;
    MEvent<MOnSystemEventParams> OnTouch;
    MPlugin* owner = nullptr;
    int automationIndex = 0;
    MStringT<4> identifier;
    MStringT<4> help;
};

// The base of every concrete parameter kind: a parameter with a display
// name that an editor control shows.
class MParameterWithGUI : public MParameter
{
public:
    MParameterWithGUI() = default;

    MStringT<60> GetParameterName(char forHost) override;
    virtual void SetupGUI();

    // Sets name, identifier ("~": unstored) and help; with a plug-in, makes
    // it the owner and appends the parameter to its list of parameters.
    void Initialize(MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id, MStringT<60> const& help);

    MStringT<4> name;
};

// A group of parameters: the parameters after it in a plug-in's list belong
// to it up to the next group that starts a section. Kept out of the host
// automation list unless it has an on/off switch.
class MParameterGroup : public MParameterWithGUI
{
public:
    enum GroupFlag : std::uint32_t
    {
        GroupUnnamedSection = 1u << 11,
        GroupHasSwitch = 1u << 12
    };

    MParameterGroup() { SetFlag(FlagNotAutomated, true); }

    int GetParameterType() override { return 7; }

    bool IsSectionStart() const { return sectionStart; }
    bool IsUnnamedSection() const { return (groupFlags & GroupUnnamedSection) != 0; }

    std::uint32_t groupFlags = 0;
    bool sectionStart = true;
};
