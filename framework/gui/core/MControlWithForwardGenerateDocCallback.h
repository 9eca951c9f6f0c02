#pragma once

#include <type_traits>
#include <utility>

#include "content/MContent.h"
#include "core/MControl.h"
#include "events/MEvent.h"
#include "text/MString.h"

class MDocumentationContext;

// A control over the control base T whose documentation hooks are events:
// editors and buttons that open windows of their own let their owners
// ready those windows for the screenshots (OnPrepareGenerateDoc, after the
// base's preparation) and document them (OnForwardGenerateDoc, with the
// documentation context as the item). Used over MControlContent (under
// MButton) and over MControl. GUI thread.
template <class T>
class MControlWithForwardGenerateDocCallback : public T
{
public:
    // T with the parent, the id and, for a content control, a new empty
    // content; the events have no handlers.
    MControlWithForwardGenerateDocCallback(MControl& parent, MStringT<60> const& id)
        : MControlWithForwardGenerateDocCallback(
              parent, id, std::is_constructible<T, MControl&, MStringT<60> const&, MContent const&>())
    {
    }
    // A content control's base built with its content.
    MControlWithForwardGenerateDocCallback(MControl& parent, MStringT<60> const& id, MContent const& content)
        : T(parent, id, content)
    {
    }
    ~MControlWithForwardGenerateDocCallback() override = default;

    // T's preparation, then OnPrepareGenerateDoc with (0, this control, 0).
    void PrepareGenerateDoc() override
    {
        T::PrepareGenerateDoc();
        MOnNotifyParams record(nullptr, this, 0);
        OnPrepareGenerateDoc.ExecuteImmediately(record);
    }
    // OnForwardGenerateDoc with (0, this control, 0, context).
    void ForwardGenerateDoc(MDocumentationContext& context) override
    {
        MOnItemParams<MDocumentationContext*> record(nullptr, this, 0, &context);
        OnForwardGenerateDoc.ExecuteImmediately(record);
    }

    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnPrepareGenerateDoc;
    MEvent<MOnItemParams<MDocumentationContext*>, MHandlerNoAdditionals> OnForwardGenerateDoc;

private:
    MControlWithForwardGenerateDocCallback(MControl& parent, MStringT<60> const& id, std::true_type)
        : T(parent, id, MContent())
    {
    }
    MControlWithForwardGenerateDocCallback(MControl& parent, MStringT<60> const& id, std::false_type) : T(parent, id) {}
};
