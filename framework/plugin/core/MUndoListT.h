#pragma once

#include <memory>

#include "containers/MList.h"
#include "runtime/MException.h"

// An undo history: an owning list of steps and its position, the number of
// steps up to and including the one now loaded (0 while the list is empty).
// The steps before the position can be undone, those after it redone. T
// answers IsSameSnapshot(T const&), which says whether two steps hold the
// same settings snapshot. Main thread.
template <class T>
class MUndoListT : public MList<T, 0>
{
public:
    int GetPosition() const { return position; }
    // The position, brought into 0..count.
    void SetPosition(int p) { position = p < 0 ? 0 : (p > this->GetCount() ? this->GetCount() : p); }

    // Appends item (made with new; the list owns it from here, also when it
    // is dropped). After steps were undone, the step now loaded and every
    // step that could be redone are deleted first. With dropIfSame, a
    // snapshot equal to the last step is deleted instead of added: false.
    // Otherwise the oldest steps are deleted while more than capacity
    // remain: true. Either way the position is the count afterwards.
    bool AddUndo(T* item, char dropIfSame, int capacity)
    {
        std::unique_ptr<T> owned(item);
        if (position < this->GetCount())
            this->DeleteAllFrom(position > 0 ? position - 1 : 0);
        int const count = this->GetCount();
        if (dropIfSame && count > 0 && owned->IsSameSnapshot(*(*this)[count - 1]))
        {
            position = count;
            return false;
        }
        this->Add(owned.release());
        int const keep = capacity > 1 ? capacity : 1;
        while (this->GetCount() > keep)
            this->Delete(0);
        position = this->GetCount();
        return true;
    }

    // One step back: the position drops by one and the step at the new
    // position is answered. Throws MException "Undo is not available." at
    // position 1 or less.
    T& Undo()
    {
        if (position <= 1 || position > this->GetCount())
            throw MException(MStringT<60>("Undo is not available."));
        --position;
        return *(*this)[position - 1];
    }

    // One step forward: the position rises by one and the step at the new
    // position is answered. Throws MException "Redo is not available." at
    // the end of the list.
    T& Redo()
    {
        if (position >= this->GetCount() || position < 0)
            throw MException(MStringT<60>("Redo is not available."));
        ++position;
        return *(*this)[position - 1];
    }

    // Deletes every step; position 0.
    void Reset()
    {
        this->Clear(false, true);
        position = 0;
    }

private:
    int position = 0;
};
