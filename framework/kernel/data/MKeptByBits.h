#pragma once

#include <cstring>

// A value computed from a key, kept with the key's bits: a step that asks
// every block for the same function of a setting that seldom changes
// computes it again only when the bits of the setting change. Equal bits
// give the same result as a fresh computation, so a kept value is exactly
// the computed one; zeros of either sign and NaNs are keys like any other.
// Not synchronized: one thread asks (the audio thread of its owner).
template <class Key, class Value>
class MKeptByBits
{
public:
    // The value of compute(key), computed only when key's bits differ from
    // the last key's (or on the first call).
    template <class Compute>
    Value const& Of(Key const& key, Compute const& compute)
    {
        if (!valid || std::memcmp(&key, &kept, sizeof(Key)) != 0)
        {
            value = compute(key);
            kept = key;
            valid = true;
        }
        return value;
    }

private:
    Key kept{};
    Value value{};
    bool valid = false;
};
