#pragma once

#include <type_traits>

#include "content/MContent.h"
#include "core/MControl.h"
#include "events/MEvent.h"

class MDocumentationContext;

// A control class T with two documentation events for owners that document
// more than the control tree shows (editors with windows of their own):
// OnPrepareGenerateDoc, fired by PrepareGenerateDoc after T's own
// preparation, and OnForwardGenerateDoc, fired by ForwardGenerateDoc with
// the documentation context. Built over MControlContent (buttons) and over
// MControl (the graph editors). Main thread.
template <class T>
class MControlWithForwardGenerateDocCallback : public T
{
public:
    // T with the parent, the id and, where T shows content, a new empty
    // content; both events without handlers.
    MControlWithForwardGenerateDocCallback(MControl& parent,
                                           MStringT<60> const& id) requires std::is_constructible_v < T,
        MControl&, MStringT<60>
    const&, MContent const& > : T(parent, id, MContent()) {}
    MControlWithForwardGenerateDocCallback(MControl& parent, MStringT<60> const& id) requires(
        !std::is_constructible_v<T, MControl&, MStringT<60> const&, MContent const&>)
        : T(parent, id)
    {
    }
    // The events go before T (members are destroyed first).
    ~MControlWithForwardGenerateDocCallback() override = default;

    void PrepareGenerateDoc() override
    {
        T::PrepareGenerateDoc();
        MOnNotifyParams params(nullptr, this, 0);
        OnPrepareGenerateDoc.ExecuteImmediately(params);
    }
    void ForwardGenerateDoc(MDocumentationContext& context) override
    {
        MOnItemParams<MDocumentationContext*> params(nullptr, this, 0, &context);
        OnForwardGenerateDoc.ExecuteImmediately(params);
    }

    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnPrepareGenerateDoc;
    MEvent<MOnItemParams<MDocumentationContext*>, MHandlerNoAdditionals> OnForwardGenerateDoc;
};
