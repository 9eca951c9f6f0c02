#pragma once

// The ways in which a drawing member of MAlphaMask combines the coverage c
// (0..255) it wants to write with the mask byte d already there. Each
// operation is a small value passed by value, whose Value (0..255) is its
// strength: the amount written is (c * (Value + 1)) >> 8, which is c itself
// at Value 255 and 0 at Value 0.
//   Add: min(255, d + amount)
//   Set: amount
//   Max: max(d, amount)
// The drawing members are templates over the operation type, so that the
// combining step sits inside their pixel loops.
struct MAlphaOp
{
    // The amount that coverage c gives at strength value.
    static constexpr int Amount(int c, int value) { return (c * (value + 1)) >> 8; }

    struct Add
    {
        unsigned char Value = 255;
        static constexpr void Combine(unsigned char& d, int amount)
        {
            int const sum = d + amount;
            d = static_cast<unsigned char>(sum > 255 ? 255 : sum);
        }
    };

    struct Set
    {
        unsigned char Value = 255;
        static constexpr void Combine(unsigned char& d, int amount) { d = static_cast<unsigned char>(amount); }
    };

    struct Max
    {
        unsigned char Value = 255;
        static constexpr void Combine(unsigned char& d, int amount)
        {
            if (amount > d)
                d = static_cast<unsigned char>(amount);
        }
    };
};
