#pragma once

class MSynchronizer;

// The order of up to twelve items, a permutation, together with the one
// number that identifies it, so that a whole order travels through a single
// parameter value (as the ratio number / 479001599, 12! - 1 being the
// largest number of a twelve-item permutation). Positions and number are
// two views of the same order: Positions[p] is the item shown at position
// p. Every operation holds Synchronizer (a recursive lock, exclusive) for
// its whole duration when it is set; without it the caller keeps to one
// thread. A plain structure: copyable, no heap.
struct MOrder12
{
    static constexpr int MaxCount = 12;
    // 12! - 1: the number that a ratio of 1 stands for.
    static constexpr int MaxNumber = 479001599;

    // The positions from the number: mixed-radix digits, digit s of radix
    // N - s, the least significant first, each choosing among the items not
    // placed yet. A number of N! or more acts as number mod N!, a negative
    // one as 0. Nothing with a count of 0.
    void UpdateIndices();
    // The number from the positions (the inverse of UpdateIndices). Nothing
    // with a count of 0.
    void UpdateOrder();
    // The count clamped to 0..MaxCount, the number 0 and the identity order.
    void SetCount(int count);
    // Takes the item at position from out and inserts it at position to, the
    // items between shifting one place toward from, then recomputes the
    // number. False, and nothing changed, unless both lie in 0..count - 1.
    bool Move(int from, int to);

    // The ratio a number is written as: number / MaxNumber, clamped to 0..1.
    static double RatioFromNumber(int number);
    // The number a ratio is read as: trunc(ratio * MaxNumber + 0.5), the
    // ratio clamped to 0..1 first (NaN counts as 0).
    static int NumberFromRatio(double ratio);

    int Count = 0;
    int Number = 0;
    int Positions[MaxCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    MSynchronizer* Synchronizer = nullptr;
};
