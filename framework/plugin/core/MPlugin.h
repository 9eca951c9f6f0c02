#pragma once

#include "containers/MList.h"
#include "events/MEvent.h"

#include <atomic>

class MParameter;
class MXmlStore;

// The least of the plug-in object that the parameters need, until the plug-in
// core's own class takes its place: the list of all parameters of the
// plug-in (borrowed, in the order they were declared), the update-needed
// mark that a new processing value sets, and the store of the parameter part
// of the settings. The list is filled while the plug-in is built; the mark
// is set on the audio thread and read by the plug-in's processing.
class MPlugin : public MEventTarget
{
public:
    MPlugin() = default;
    MPlugin(MPlugin const&) = delete;
    MPlugin& operator=(MPlugin const&) = delete;
    ~MPlugin() override;

    // Appends a parameter (borrowed) to the list of parameters.
    void AddToParameterList(MParameter& parameter) { parameters.Add(&parameter); }
    int GetParameterCount() const { return parameters.GetCount(); }
    MParameter& GetParameter(int index) const { return *parameters[index]; }

    // Marks the processing state for an update. Any thread; lock-free.
    void SetUpdateNeeded() noexcept { updateNeeded.store(true, std::memory_order_relaxed); }
    // Reads and clears the mark.
    bool TakeUpdateNeeded() noexcept { return updateNeeded.exchange(false, std::memory_order_relaxed); }

    // The parameter part of the settings: the marker "#", then every stored
    // parameter in list order.
    virtual void Store(MXmlStore& store);

private:
    MPointerList<MParameter, 0> parameters;
    std::atomic<bool> updateNeeded{false};
};
