#pragma once

#include "parameters/MParameter.h"

class MAudioPluginBase;

// An object that publishes many indexed parameters at once without a
// parameter object of its own for each (envelope points): every operation
// takes the entry's index.
class MParameterMultiHost
{
public:
    virtual ~MParameterMultiHost();

    virtual void AddParametersToPlugin(MAudioPluginBase& plugin);
    // The kind of entry index; continuous (1) here.
    virtual int GetParameterType(int index);
    virtual void SetParameterProcessing(int index, double ratio) = 0;
    virtual bool SetParameterEdited(int index, double ratio) = 0;
    virtual double GetParameterProcessing(int index) = 0;
    virtual double GetParameterEdited(int index) = 0;
    virtual void InitializeByEdited(int index) = 0;
    // Nothing here.
    virtual void CopyValueToPrevious(int index);
    virtual MStringT<60> GetParameterName(int index) = 0;
    virtual MStringT<60> GetParameterValueText(int index) = 0;
    virtual MStringT<60> GetParameterValueTextFrom01(int index, double ratio) = 0;
    virtual double ParseParameterValueText(int index, MStringT<60> const& text) = 0;
};

// A light parameter that stands for entry index of its host, which creates,
// numbers and owns it. Keeps no state; takes no lock (its host does).
class MParameterMulti : public MParameter
{
public:
    MParameterMulti() = default;
    MParameterMulti(MParameterMultiHost* host, int index) : host(host), index(index) {}
    ~MParameterMulti() override;

    int GetParameterType() override;
    // The host's, then the parameter's own update mark and OnChangeProcessing.
    bool SetParameterProcessing(double ratio) override;
    // The host's result; OnChange is queued whatever the host returned.
    bool SetParameterEdited(double ratio) override;
    double GetParameterProcessing() override;
    double GetParameterEdited() override;
    void InitializeByEdited() override;
    void CopyValueToPrevious() override;
    MStringT<60> GetParameterName(char forHost) override;
    MStringT<60> GetParameterValueText() override;
    MStringT<60> GetParameterValueTextFrom01(double ratio) override;
    double ParseParameterValueText(MStringT<60> const& text) override;

    MParameterMultiHost* host = nullptr;
    int index = 0;
};
