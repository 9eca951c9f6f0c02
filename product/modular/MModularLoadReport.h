#pragma once

#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "text/MString.h"
#include "text/MStringList.h"
#include "threads/MLock.h"

// The problems an arrangement load meets (modules not found, settings in
// the wrong form, values outside the grid, the load's exception texts),
// collected while the load runs under the plug-in's locks, on whatever
// thread loads, and shown afterwards to the user on the main thread as one
// message. A load that shows nothing modal cannot block the host's thread
// while it holds the locks the audio thread tries.
//
// Add and Post run on any thread that is not real-time (they take a short
// lock); the message is shown by the global event processor's service on
// the main thread.
class MModularLoadReport : public MEventTarget
{
public:
    MModularLoadReport();
    ~MModularLoadReport() override;
    MModularLoadReport(MModularLoadReport const&) = delete;
    MModularLoadReport& operator=(MModularLoadReport const&) = delete;

    // Appends one line to the report of the load in progress.
    void Add(MStringT<60> const& text);
    // Hands the lines collected so far to the main thread as one message
    // (nothing when there are none).
    void Post();
    // The lines collected and not yet posted.
    int GetCount() const;
    // The posted message not yet shown: its lines joined by line breaks.
    MStringT<60> GetPostedText() const;

private:
    void OnShow(MOnNotifyParams& params);

    mutable MLock lock;
    MStringList lines;
    MStringList posted;
    MEvent<MOnNotifyParams> showEvent;
    MDeferredNotification notification{showEvent, MOnNotifyParams()};
};
