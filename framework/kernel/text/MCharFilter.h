#pragma once

#include "text/MString.h"

// Character filters: which characters a text entry accepts. The four filters
// are constant global objects, never deleted; any thread may use them.
struct MCharFilter
{
    class Interface
    {
    public:
        virtual bool IsGoodCharacter(MChar c) const = 0;
        // Groups of characters the filter lets through: bit 0 letters, bit 1
        // digits, bit 2 decimal separators, bit 4 everything else.
        virtual unsigned char GetCharacterMask() const = 0;

    protected:
        constexpr Interface() = default;
        ~Interface() = default;
    };

    class AllFilter final : public Interface
    {
    public:
        constexpr AllFilter() = default;
        bool IsGoodCharacter(MChar) const override { return true; }
        unsigned char GetCharacterMask() const override { return 0x17; }
    };

    // ASCII letters and digits only.
    class AlphaStrictFilter final : public Interface
    {
    public:
        constexpr AlphaStrictFilter() = default;
        bool IsGoodCharacter(MChar c) const override
        {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        }
        unsigned char GetCharacterMask() const override { return 3; }
    };

    class IntegerFilter final : public Interface
    {
    public:
        constexpr IntegerFilter() = default;
        bool IsGoodCharacter(MChar c) const override { return (c >= u'0' && c <= u'9') || c == u'-'; }
        unsigned char GetCharacterMask() const override { return 2; }
    };

    class FloatFilter final : public Interface
    {
    public:
        constexpr FloatFilter() = default;
        bool IsGoodCharacter(MChar c) const override
        {
            return (c >= u'0' && c <= u'9') || c == u'-' || c == u',' || c == u'.';
        }
        unsigned char GetCharacterMask() const override { return 6; }
    };

    static const AllFilter All;
    static const AlphaStrictFilter AlphaStrict;
    static const IntegerFilter Integer;
    static const FloatFilter Float;
};

// The classifier of the units that a character filter rejects.
template <int N>
struct MStringT<N>::CutOffClassificators::Filter
{
    MCharFilter::Interface const& filter;
    bool operator()(MChar u) const { return !filter.IsGoodCharacter(u); }
};
