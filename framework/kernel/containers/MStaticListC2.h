#pragma once

#include "containers/MList.h"

// A two-level table: a list of rows (inline room for N), each a list of plain
// values (inline room for M), such as the grid's tables of buffer pointers.
// SetCount reshapes it in one call; new entries are zero (null pointers).
// Set-up only: reshaping allocates.
template <class T, int N, int M>
class MStaticListC2 : public MStaticListC<MStaticList<T, M>, N>
{
public:
    using Row = MStaticList<T, M>;

    // rows rows of columns entries each: surplus rows go, new rows start
    // empty, then every row is cut or zero-extended to columns entries.
    // Negative counts count as 0.
    void SetCount(int rows, int columns)
    {
        if (rows < 0)
            rows = 0;
        if (columns < 0)
            columns = 0;
        if (this->GetCount() > rows)
            this->DeleteAllFrom(rows);
        else if (this->GetCount() < rows)
            this->AddMultiple(rows - this->GetCount(), Row());
        for (int i = 0; i < rows; ++i)
            (*this)[i].SetCountZeroIfChanged(columns);
    }
};
