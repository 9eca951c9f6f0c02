/*
 * Converts between a permutation and its number through mixed-radix digits, each an index into the
 * shrinking list of items not yet placed. Number and Positions are the shared state: UpdateIndices
 * rewrites Positions from Number and UpdateOrder does the reverse, so a change to one view must be
 * followed by the matching call. The two ratio functions are static and touch no state.
 */
#include "values/MOrder12.h"

#include "threads/MLock.h"

namespace
{
// The count as the arithmetic may use it.
int UsableCount(int count)
{
    // Count is a public field, so each method clamps it before indexing the twelve-element arrays:
    // -1 acts as 0, 15 as 12.
    return count < 0 ? 0 : (count > MOrder12::MaxCount ? MOrder12::MaxCount : count);
}
} // namespace

void MOrder12::UpdateIndices()
{
    MLockerT<1> lock(Synchronizer);
    int const n = UsableCount(Count);
    if (n == 0)
        return;
    int remaining[MaxCount];
    for (int i = 0; i < n; ++i)
        remaining[i] = i;
    int left = n;
    int rest = Number < 0 ? 0 : Number;
    for (int s = 0; s < n - 1; ++s)
    {
        // With n = 3 and Number = 3 the digits are 3 % 3 = 0, then 1 % 2 = 1; they pick 0 from {0,
        // 1, 2} and 2 from {1, 2}, giving the order 0, 2, 1.
        int const radix = n - s;
        int const d = rest % radix;
        rest /= radix;
        Positions[s] = remaining[d];
        for (int k = d; k < left - 1; ++k)
            remaining[k] = remaining[k + 1];
        --left;
    }
    Positions[n - 1] = remaining[0];
}

void MOrder12::UpdateOrder()
{
    MLockerT<1> lock(Synchronizer);
    int const n = UsableCount(Count);
    if (n == 0)
        return;
    int remaining[MaxCount];
    for (int i = 0; i < n; ++i)
        remaining[i] = i;
    int left = n;
    int digits[MaxCount];
    for (int s = 0; s < n; ++s)
    {
        int d = n - s;
        for (int k = 0; k < left; ++k)
            if (remaining[k] == Positions[s])
            {
                d = k;
                break;
            }
        digits[s] = d;
        if (d < left)
        {
            for (int k = d; k < left - 1; ++k)
                remaining[k] = remaining[k + 1];
            --left;
        }
    }
    // Horner from the most significant counted digit (the last is always 0
    // in a valid order and does not count).
    int number = 0;
    // For the order 0, 2, 1 the digits are 0, 1, 0, so number becomes 1 + 2 * 0 = 1, then 0 + 3 *
    // 1 = 3.
    for (int s = n - 2; s >= 0; --s)
        number = digits[s] + (n - s) * number;
    Number = number;
}

void MOrder12::SetCount(int count)
{
    MLockerT<1> lock(Synchronizer);
    Count = UsableCount(count);
    Number = 0;
    UpdateIndices();
}

bool MOrder12::Move(int from, int to)
{
    MLockerT<1> lock(Synchronizer);
    int const n = UsableCount(Count);
    if (from < 0 || from >= n || to < 0 || to >= n)
        return false;
    int const item = Positions[from];
    if (from < to)
        for (int p = from; p < to; ++p)
            Positions[p] = Positions[p + 1];
    else
        for (int p = from; p > to; --p)
            Positions[p] = Positions[p - 1];
    Positions[to] = item;
    UpdateOrder();
    return true;
}

double MOrder12::RatioFromNumber(int number)
{
    double const ratio = number * (1.0 / MaxNumber);
    return ratio < 0.0 ? 0.0 : (ratio > 1.0 ? 1.0 : ratio);
}

int MOrder12::NumberFromRatio(double ratio)
{
    // The negated test also catches a NaN, for which every comparison is false.
    if (!(ratio > 0.0))
        return 0;
    if (ratio > 1.0)
        ratio = 1.0;
    return int(ratio * MaxNumber + 0.5);
}
