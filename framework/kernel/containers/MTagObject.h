#pragma once

// The base of objects attached to a tag set (MTagSet); owned ones are
// deleted through this virtual destructor. Every event target is one
// (MEventTarget), sharing its table pointer: a control's tags carry the
// parameter that the control edits.
class MTagObject
{
public:
    virtual ~MTagObject() = default;
};
