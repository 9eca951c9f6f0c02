/*
 * Turns kernel signatures and their rules into calls that can run on any build and be compared.
 * Each family entry derives a string of argument kinds from the function type and looks up its
 * rule by name; a WideCall uses both, with a count, an offset and a seed, to lay out and fill its
 * buffers. The family's run function fetches the arguments from the call and invokes the chosen
 * build on them. Afterwards the call reports its results and any damage around its buffers, and
 * WideDisagreement compares two sets of results. A kernel changes the buffers it is given, so a
 * call has to be copied before it runs if another build is to start from the same data.
 */
#include "kernels/wide/WideRegistry.h"

#include "kernels/MArrayDoubleKernels.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MArrayStretchKernels.h"
#include "kernels/MConvolutionDirect.h"
#include "kernels/MDelayLineKernels.h"
#include "kernels/MEnvelopeKernels.h"
#include "kernels/MFilterRunners.h"
#include "kernels/MInterpolationKernels.h"
#include "kernels/MModulationKernels.h"
#include "kernels/MOscillatorKernels.h"
#include "kernels/MSaturationKernels.h"
#include "kernels/MStereoKernels.h"
#include "kernels/MWaveformTransformKernels.h"
#include "kernels/wide/WideProbe.h"

#include "runtime/MSystemInformation.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <type_traits>
#include <utility>

const char* WideBuildName(WideBuild build)
{
    switch (build)
    {
    case WideBuild::Portable:
        return "_Default";
    case WideBuild::AVX2:
        return "_AVX2";
    case WideBuild::AVX512:
        return "_AVX512";
    }
    return "?";
}

// An empty string means that the build can be called; other text is the reason to skip.
std::string WideBuildUnavailable(WideBuild build)
{
    const int level = MSystemInformationBase::GetInstructionSet();
    if (build == WideBuild::Portable || level >= MSystemInformationBase::LevelAVX2)
        return "";
    // Both wide builds are AVX2 code: a direct call needs level 8 only.
    return "needs AVX2 and FMA (level 8), processor at level " + std::to_string(level);
}

// ---------------------------------------------------------------------------
// Buffers

namespace
{
// Counted in elements, so a guard is 64 bytes for 4-byte kinds and 128 bytes for 8-byte kinds.
constexpr int guardElements = 16;
constexpr unsigned char canary = 0xA5;
constexpr unsigned char unwritten = 0x5A;

// Array kinds are 'f' float, 'd' double, 'i' 32-bit and 'l' 64-bit integer; other letters count as
// single bytes.
std::size_t WidthOf(char kind)
{
    switch (kind)
    {
    case 'f':
    case 'i':
        return 4;
    case 'd':
    case 'l':
        return 8;
    default:
        return 1;
    }
}

// Reads by memcpy, so p needs no alignment. A 64-bit integer beyond 2^53 may be rounded here,
// which is why integer results are compared through BitsAt instead.
double ValueAt(char kind, const unsigned char* p)
{
    switch (kind)
    {
    case 'f':
    {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case 'd':
    {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    case 'i':
    {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case 'l':
    {
        std::int64_t v;
        std::memcpy(&v, p, 8);
        return static_cast<double>(v);
    }
    default:
        return *p;
    }
}

// Integer kinds drop the fraction, and the value must fit the target type, since an out-of-range
// conversion is undefined.
void StoreValue(char kind, unsigned char* p, double value)
{
    switch (kind)
    {
    case 'f':
    {
        const float v = static_cast<float>(value);
        std::memcpy(p, &v, 4);
        break;
    }
    case 'd':
        std::memcpy(p, &value, 8);
        break;
    case 'i':
    {
        const auto v = static_cast<std::int32_t>(value);
        std::memcpy(p, &v, 4);
        break;
    }
    case 'l':
    {
        const auto v = static_cast<std::int64_t>(value);
        std::memcpy(p, &v, 8);
        break;
    }
    default:
        *p = static_cast<unsigned char>(value);
    }
}

std::uint64_t BitsAt(char kind, const unsigned char* p)
{
    // Starts at zero so that the bytes beyond a narrower element are the same in every result.
    std::uint64_t bits = 0;
    std::memcpy(&bits, p, WidthOf(kind));
    return bits;
}

// The special values of an element kind, with a rule's switch points and
// their negatives.
std::vector<double> SpecialValues(char kind, const WideRule& rule)
{
    const std::vector<double>& switchPoints = rule.switchPoints;
    std::vector<double> values = rule.specials;
    if (!values.empty())
        kind = 'x'; // the rule's own list instead of the kind's
    if (kind == 'f')
        values = {0.0,
                  -0.0,
                  std::numeric_limits<float>::denorm_min(),
                  -1e-40,
                  std::numeric_limits<float>::min(),
                  -std::numeric_limits<float>::min(),
                  INFINITY,
                  -INFINITY,
                  NAN,
                  1.0,
                  -1.0};
    else if (kind == 'd')
        values = {0.0,
                  -0.0,
                  std::numeric_limits<double>::denorm_min(),
                  -1e-310,
                  std::numeric_limits<double>::min(),
                  -std::numeric_limits<double>::min(),
                  INFINITY,
                  -INFINITY,
                  NAN,
                  1.0,
                  -1.0};
    // Switch points join the rule's own list as well as the kind's defaults: specials {2} with
    // switch point 0.5 give 2, 0.5, -0.5. Integer kinds have no defaults, so without specials or
    // switch points their list stays empty.
    for (const double point : switchPoints)
    {
        values.push_back(point);
        values.push_back(-point);
    }
    return values;
}
} // namespace

// One array of a call, inside a heap block laid out as guard, offset, elements, guard. The Buffer
// owns the block, and data points at the first element within it.
struct WideCall::Buffer
{
    char kind = 'f';
    std::size_t width = 4;
    long length = 0;
    bool guarded = false; // canaries around it (outputs, arrays written in place, states)
    bool written = false; // whether a call may change it
    std::string name;
    std::unique_ptr<unsigned char[]> block;
    std::size_t blockBytes = 0;
    unsigned char* data = nullptr;
    // The element bytes before the call, taken by Keep. It stays empty for pure outputs, which
    // have no input values.
    std::vector<unsigned char> initial;

    Buffer(char kind_, long length_, int offset, bool guarded_, std::string name_)
        : kind(kind_), width(WidthOf(kind_)), length(length_ < 0 ? 0 : length_), guarded(guarded_),
          name(std::move(name_))
    {
        // A guarded float array of 10 elements at offset 3 takes 64 + 12 + 40 + 64 = 180 bytes,
        // with data at byte 76. Without guards it takes 52, with data at byte 12.
        const std::size_t guard = guarded ? guardElements * width : 0;
        blockBytes =
            guard + static_cast<std::size_t>(offset) * width + static_cast<std::size_t>(length) * width + guard;
        // An input that is only read ends where its heap block ends.
        block.reset(new unsigned char[blockBytes == 0 ? 0 : blockBytes]);
        std::memset(block.get(), canary, blockBytes);
        data = block.get() + guard + static_cast<std::size_t>(offset) * width;
    }
    // A block of its own with the bytes of source's (canaries, offset and
    // values alike).
    explicit Buffer(const Buffer& source)
        : kind(source.kind), width(source.width), length(source.length), guarded(source.guarded),
          written(source.written), name(source.name), blockBytes(source.blockBytes), initial(source.initial)
    {
        block.reset(new unsigned char[blockBytes]);
        std::memcpy(block.get(), source.block.get(), blockBytes);
        // Rebased by its distance from the block start; the source's pointer would lead into the
        // source's block.
        data = block.get() + (source.data - source.block.get());
    }
    std::size_t Bytes() const { return static_cast<std::size_t>(length) * width; }
    // Has to run once the values are stored: Damage compares the whole of a read-only array with
    // this copy, and Initial reads from it.
    void Keep() { initial.assign(data, data + Bytes()); }
};

// Works in a fixed order: scalars, then which inputs are overwritten, then the buffers, then their
// values. All random numbers come from one generator in parameter order, so equal arguments build
// equal calls, and a new draw in the middle changes the values after it.
WideCall::WideCall(const WideRule& rule_, const std::string& kinds_, int count_, int offset, bool inPlace,
                   WideData data, unsigned seed)
    : rule(rule_), kinds(kinds_), count(count_)
{
    const std::size_t n = rule.params.size();
    buffers.resize(n);
    scalars.assign(n, 0.0);
    // The product wraps modulo 2^32. Its factor is odd, so different seeds remain different after
    // it.
    std::mt19937 random(seed * 2654435761u + 17u);
    // Scalars first: array lengths may depend on them.
    std::vector<long long> integerScalars(n, 0);
    for (std::size_t k = 0; k < n; ++k)
    {
        const WideParam& p = rule.params[k];
        if (p.role == WideParam::Role::Count)
            scalars[k] = count;
        else if (p.role == WideParam::Role::Scalar)
        {
            // Listed values are taken in turn by seed: with three of them, seeds 0, 1 and 2 cover
            // the list. Otherwise an integer is drawn from low to high with both ends included,
            // and a real number from low up to high.
            if (!p.values.empty())
                scalars[k] = p.values[seed % p.values.size()];
            else if (kinds[k] == 'n' || kinds[k] == 'c')
                scalars[k] = static_cast<double>(std::uniform_int_distribution<long long>(
                    static_cast<long long>(p.low), static_cast<long long>(p.high))(random));
            else
                scalars[k] = std::uniform_real_distribution<double>(p.low, p.high)(random);
        }
        // (Only finite scalars give integers: a NaN or infinite value is a float parameter's.)
        integerScalars[k] = std::isfinite(scalars[k]) ? static_cast<long long>(scalars[k]) : 0;
    }
    // Count 8 with 2 per element and 3 extra gives 19 elements. A negative count still reaches the
    // kernel as a scalar, but its arrays get length 0 unless the rule computes the length itself.
    auto lengthOf = [&](const WideParam& p) -> long
    {
        if (p.role == WideParam::Role::State)
            return 1;
        if (p.lengthOf)
            return p.lengthOf(count, integerScalars);
        return count < 0 ? 0 : static_cast<long>(count) * p.perElement + p.extra;
    };
    // Inputs that an output is written over in place are guarded.
    std::vector<bool> writtenInPlace(n, false);
    // False for an output that shares another parameter's array in place; BufferOf then finds that
    // array through sameAs.
    auto ownsArray = [&](const WideParam& p)
    {
        if (p.role == WideParam::Role::Output || p.role == WideParam::Role::InOut)
            return !(inPlace && p.sameAs >= 0);
        return p.role == WideParam::Role::Input || p.role == WideParam::Role::State;
    };
    // Settled before any buffer is made, because the guards are part of the block's size and the
    // overwritten input usually has to be built without knowing the parameters after it.
    if (inPlace)
        for (const WideParam& p : rule.params)
            if ((p.role == WideParam::Role::Output || p.role == WideParam::Role::InOut) && p.sameAs >= 0)
                writtenInPlace[static_cast<std::size_t>(p.sameAs)] = true;
    channels.resize(n);
    channelPointers.resize(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        const WideParam& p = rule.params[k];
        const std::string name = "parameter " + std::to_string(k);
        if (p.role == WideParam::Role::Channels)
        {
            const long long number = integerScalars[static_cast<std::size_t>(p.channelsOf)];
            for (long long c = 0; c < number; ++c)
            {
                // An in-place output over a channel list goes to the first channel, as in
                // BufferOf, so the other channels remain read-only.
                const bool guarded = c == 0 && writtenInPlace[k];
                auto buffer =
                    std::make_unique<Buffer>('f', lengthOf(p), offset, guarded, name + " channel " + std::to_string(c));
                buffer->written = guarded;
                // Taken before the move. The pointer stays valid afterwards because moving the
                // unique_ptr leaves the Buffer where it is.
                channelPointers[k].push_back(buffer->data);
                channels[k].push_back(std::move(buffer));
            }
            continue;
        }
        // A nullable input is left out for seeds 0, 4, 8 and so on, and the kernel then receives a
        // null pointer.
        if (!ownsArray(p) || (p.role == WideParam::Role::Input && p.nullable && seed % 4 == 0))
            continue;
        const bool guarded = p.role != WideParam::Role::Input || writtenInPlace[k];
        auto buffer = std::make_unique<Buffer>(kinds[k], lengthOf(p), offset, guarded, name);
        buffer->written = guarded;
        // An element that no build writes keeps this pattern in all of them and compares equal;
        // one that a single build skips shows up as a difference.
        if (p.role == WideParam::Role::Output)
            std::memset(buffer->data, unwritten, buffer->Bytes());
        buffers[k] = std::move(buffer);
    }
    // Input values.
    auto fill = [&](const WideParam& p, Buffer* b)
    {
        const bool integer = b->kind == 'i' || b->kind == 'l' || b->kind == 'c';
        const std::vector<double> specials = SpecialValues(b->kind, rule);
        // One 32-bit draw per value, scaled into [low, high): finer than a
        // float's mantissa, and several times cheaper than the standard
        // distribution (which takes two draws and a logarithm per value), which
        // dominated the harness under the sanitizers.
        const double span = p.high - p.low;
        auto real = [&](std::mt19937& engine)
        {
            // With low -1 and high 1, a draw of 2^31 gives -1 + 2 * 0.5 = 0.
            return p.low + span * (static_cast<double>(engine()) * 0x1p-32);
        };
        std::uniform_int_distribution<long long> whole(static_cast<long long>(p.low), static_cast<long long>(p.high));
        for (long e = 0; e < b->length; ++e)
        {
            // Drawn even when a special or worked value replaces it, so the remaining elements
            // have the same values in every data mode.
            double value = integer ? static_cast<double>(whole(random)) : real(random);
            // Elements 1, 4, 7 and so on become special, each between ordinary neighbours. With
            // seed 2, element 4 takes entry 4 / 3 + 2 = 3 of the list, modulo its size.
            if (data == WideData::Special && p.specials && !specials.empty() && e % 3 == 1)
                value = specials[static_cast<std::size_t>(e / 3 + seed) % specials.size()];
            else if (data == WideData::Worked && !rule.worked.empty())
                value = rule.worked[static_cast<std::size_t>(e) % rule.worked.size()];
            StoreValue(b->kind, b->data + static_cast<std::size_t>(e) * b->width, value);
        }
        b->Keep();
    };
    for (std::size_t k = 0; k < n; ++k)
    {
        const WideParam& p = rule.params[k];
        for (const auto& channel : channels[k])
            fill(p, channel.get());
        Buffer* b = buffers[k].get();
        if (b == nullptr || p.role == WideParam::Role::Output)
            continue;
        // A state is a single element that starts from a listed value, or 0 without a list, and
        // uses no random draw.
        if (p.role == WideParam::Role::State)
        {
            StoreValue(b->kind, b->data, p.values.empty() ? 0.0 : p.values[seed % p.values.size()]);
            b->Keep();
            continue;
        }
        fill(p, b);
    }
}

// Duplicates the buffers as they are now, including anything a kernel has already written, so the
// source should not have run yet. Channel pointers are collected anew; copied ones would let a
// kernel write into the source's arrays.
WideCall::WideCall(CopyOf source)
    : rule(source.fresh.rule), kinds(source.fresh.kinds), count(source.fresh.count), scalars(source.fresh.scalars),
      hasReturn(source.fresh.hasReturn), returned(source.fresh.returned)
{
    const WideCall& fresh = source.fresh;
    buffers.resize(fresh.buffers.size());
    for (std::size_t k = 0; k < fresh.buffers.size(); ++k)
        if (fresh.buffers[k])
            buffers[k] = std::make_unique<Buffer>(*fresh.buffers[k]);
    channels.resize(fresh.channels.size());
    channelPointers.resize(fresh.channels.size());
    for (std::size_t k = 0; k < fresh.channels.size(); ++k)
        for (const auto& channel : fresh.channels[k])
        {
            channels[k].push_back(std::make_unique<Buffer>(*channel));
            channelPointers[k].push_back(channels[k].back()->data);
        }
}

std::unique_ptr<WideCall> WideCall::Copy() const
{
    return std::unique_ptr<WideCall>(new WideCall(CopyOf{*this}));
}

WideCall::~WideCall() = default;

// Finds the array a parameter really uses: its own, or for an in-place output the one named by
// sameAs, followed one step only. Null means a nullable input that was left out, or a parameter
// without an array.
WideCall::Buffer* WideCall::BufferOf(int k) const
{
    const WideParam& p = rule.params[static_cast<std::size_t>(k)];
    const auto index = static_cast<std::size_t>(k);
    if (buffers[index])
        return buffers[index].get();
    if ((p.role == WideParam::Role::Output || p.role == WideParam::Role::InOut) && p.sameAs >= 0 && !(buffers[index]))
    {
        const auto target = static_cast<std::size_t>(p.sameAs);
        if (buffers[target])
            return buffers[target].get();
        if (!channels[target].empty())
            return channels[target][0].get();
    }
    return nullptr;
}

// For a channel list this is the array of channel pointers, not the samples; the float** argument
// casts it back.
void* WideCall::Array(int k) const
{
    const WideParam& p = rule.params[static_cast<std::size_t>(k)];
    if (p.role == WideParam::Role::Channels)
        return const_cast<void**>(channelPointers[static_cast<std::size_t>(k)].data());
    Buffer* b = BufferOf(k);
    return b ? b->data : nullptr;
}

// An array of length 0 is not null, since its pointer still leads to a block.
bool WideCall::IsNull(int k) const
{
    return Array(k) == nullptr;
}

// Gives the value before the call even after a kernel has overwritten it. For an in-place output
// this is the shared input's value. The channel c matters only for channel lists, and a missing
// array, a pure output or an index outside the array gives 0.
double WideCall::Initial(int k, long e, int c) const
{
    const Buffer* b = nullptr;
    if (rule.params[static_cast<std::size_t>(k)].role == WideParam::Role::Channels)
    {
        const auto& list = channels[static_cast<std::size_t>(k)];
        if (c >= 0 && static_cast<std::size_t>(c) < list.size())
            b = list[static_cast<std::size_t>(c)].get();
    }
    else
        b = BufferOf(k);
    if (b == nullptr || e < 0 || static_cast<std::size_t>(e + 1) * b->width > b->initial.size())
        return 0.0;
    return ValueAt(b->kind, b->initial.data() + static_cast<std::size_t>(e) * b->width);
}

double WideCall::Scalar(int k) const
{
    return scalars[static_cast<std::size_t>(k)];
}

void WideCall::SetReturn(char kind, double value, std::uint64_t bits)
{
    hasReturn = true;
    // Parameter -1 sets the return value apart from the arrays.
    returned = {"result", -1, kind, {value}, {bits}};
}

// Lists the buffers in parameter order, so calls built from the same rule and arguments line up
// entry by entry. A shared in-place array appears once, under the parameter that owns it; params,
// if given, receives the index for each entry.
std::vector<const WideCall::Buffer*> WideCall::AllBuffers(std::vector<int>* params) const
{
    std::vector<const Buffer*> all;
    for (std::size_t k = 0; k < buffers.size(); ++k)
    {
        if (buffers[k])
        {
            all.push_back(buffers[k].get());
            if (params)
                params->push_back(static_cast<int>(k));
        }
        for (const auto& channel : channels[k])
        {
            all.push_back(channel.get());
            if (params)
                params->push_back(static_cast<int>(k));
        }
    }
    return all;
}

// Reports only arrays a call may change, then the return value if there is one. An in-place output
// therefore carries the name and index of the input it overwrites, and that index is what a terms
// function receives.
std::vector<WideCall::Result> WideCall::Results() const
{
    std::vector<Result> results;
    std::vector<int> params;
    const std::vector<const Buffer*> all = AllBuffers(&params);
    for (std::size_t index = 0; index < all.size(); ++index)
    {
        const Buffer* b = all[index];
        if (!b->written)
            continue;
        Result r{b->name, params[index], b->kind, {}, {}};
        r.values.reserve(static_cast<std::size_t>(b->length));
        r.bits.reserve(static_cast<std::size_t>(b->length));
        for (long e = 0; e < b->length; ++e)
        {
            const unsigned char* p = b->data + static_cast<std::size_t>(e) * b->width;
            r.values.push_back(ValueAt(b->kind, p));
            r.bits.push_back(BitsAt(b->kind, p));
        }
        results.push_back(std::move(r));
    }
    if (hasReturn)
        results.push_back(returned);
    return results;
}

// Counts elements only, without guards and offsets.
std::size_t WideCall::Bytes() const
{
    std::size_t bytes = 0;
    for (const Buffer* b : AllBuffers())
        bytes += b->Bytes();
    return bytes;
}

// Reports the first damage found, or an empty string.
std::string WideCall::Damage() const
{
    for (const Buffer* b : AllBuffers())
    {
        if (b->guarded)
        {
            const std::size_t guard = guardElements * b->width;
            for (std::size_t i = 0; i < guard; ++i)
                if (b->block[i] != canary)
                    return b->name + ": written before its first element";
            const unsigned char* after = b->data + b->Bytes();
            for (std::size_t i = 0; i < guard; ++i)
                if (after[i] != canary)
                    return b->name + ": written after its last element";
        }
        // Compares bytes, so a changed NaN or zero sign counts too. The size test comes first
        // because an empty vector may hand memcmp a null pointer.
        if (!b->written && b->Bytes() != 0 && std::memcmp(b->initial.data(), b->data, b->Bytes()) != 0)
            return b->name + ": an input changed";
    }
    return "";
}

namespace
{
// Checks one element of a against the reference b. The bounds are alternatives: meeting the
// absolute plus relative one, the terms one or the ulps one is enough.
bool Within(const WideCall::Result& a, const WideCall::Result& b, std::size_t e, const WideTolerance& t, bool exact,
            const WideTerms* termsOf, const WideCall* call)
{
    // Integers are compared by bits even when a tolerance is given, because their double values
    // may be rounded.
    if (exact || a.kind == 'i' || a.kind == 'l' || a.kind == 'c')
    {
        if (a.bits[e] == b.bits[e])
            return true;
        // Any NaN matches any NaN where bits are not asked for.
        return !exact && std::isnan(a.values[e]) && std::isnan(b.values[e]);
    }
    const double x = a.values[e], y = b.values[e];
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && std::isnan(y);
    // Has to precede the subtraction, where equal infinities would give NaN and fail each
    // comparison.
    if (std::isinf(x) || std::isinf(y))
        return x == y;
    const double difference = std::fabs(x - y);
    // The relative part scales with the reference: absolute 1e-6 and relative 1e-3 allow 0.002001
    // around 2, and just 1e-6 around 0.
    if (difference <= t.absolute + t.relative * std::fabs(y))
        return true;
    // The terms function supplies a scale for this very element, computed from the call, where the
    // size of the result itself is no fit measure.
    if (t.terms > 0.0 && termsOf && *termsOf && call)
    {
        const double terms = (*termsOf)(*call, a.param, static_cast<long>(e));
        if (difference <= t.terms * terms)
            return true;
    }
    if (t.ulps > 0)
    {
        // The step from the reference to the next value above it, taken in the result's own type.
        // Around 1 that is 2^-23 for a float; the double step of 2^-52 would be far too strict for
        // it.
        const double ulp = a.kind == 'f'
                               ? std::fabs(std::nextafter(static_cast<float>(y), INFINITY) - static_cast<float>(y))
                               : std::fabs(std::nextafter(y, INFINITY) - y);
        return difference <= t.ulps * ulp;
    }
    return false;
}
} // namespace

// Describes the first element that disagrees, or returns an empty string. Both lists should come
// from calls of the same rule and count, because only the number of results is compared, not the
// length of each.
std::string WideDisagreement(const std::vector<WideCall::Result>& a, const std::vector<WideCall::Result>& b,
                             const WideTolerance& t, bool exact, const WideTerms* terms, const WideCall* call)
{
    if (a.size() != b.size())
        return "different results";
    for (std::size_t r = 0; r < a.size(); ++r)
        for (std::size_t e = 0; e < a[r].values.size(); ++e)
            if (!Within(a[r], b[r], e, t, exact, terms, call))
            {
                std::ostringstream text;
                // Nine digits tell any two floats apart; close doubles may still print alike.
                text.precision(9);
                text << a[r].name << " element " << e << ": " << a[r].values[e] << " against " << b[r].values[e];
                return text.str();
            }
    return "";
}

// ---------------------------------------------------------------------------
// The generic invoker

namespace
{
// Fallback for types without a specialization below. It has no Get, so a family with such an
// argument must not reach Invoke.
template <typename T>
struct WideArgument
{
    static constexpr bool supported = false;
    static constexpr char kind = '?';
};

// Chooses integers by size and not by name, because long has 4 or 8 bytes depending on the
// platform. Constness and signedness make no difference.
template <typename T>
constexpr char PointeeKind()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, float>)
        return 'f';
    else if constexpr (std::is_same_v<U, double>)
        return 'd';
    else if constexpr (std::is_integral_v<U> && sizeof(U) == 4)
        return 'i';
    else if constexpr (std::is_integral_v<U> && sizeof(U) == 8)
        return 'l';
    else
        return '?';
}

template <typename T>
struct WideArgument<T*>
{
    static constexpr char kind = PointeeKind<T>();
    static constexpr bool supported = kind != '?';
    static T* Get(WideCall& call, int k) { return static_cast<T*>(call.Array(k)); }
};

// Covers references the kernel may write, such as a running position. A const reference falls back
// to the unsupported form. The array is dereferenced at once, so the parameter's role must give it
// a buffer.
template <typename T>
requires(!std::is_const_v<T>) struct WideArgument<T&>
{
    static constexpr char kind = PointeeKind<T>();
    static constexpr bool supported = kind != '?';
    static T& Get(WideCall& call, int k) { return *static_cast<T*>(call.Array(k)); }
};

// A list of channel arrays (a Channels parameter).
template <>
struct WideArgument<float**>
{
    // Needs its own specialization, since the general pointer form would see a float* pointee and
    // call it unsupported.
    static constexpr char kind = 'p';
    static constexpr bool supported = true;
    static float** Get(WideCall& call, int k) { return static_cast<float**>(call.Array(k)); }
};

template <>
struct WideArgument<int>
{
    // The constructor draws whole numbers for 'n' and 'c', so both are also what array lengths can
    // depend on.
    static constexpr char kind = 'n';
    static constexpr bool supported = true;
    static int Get(WideCall& call, int k) { return static_cast<int>(call.Scalar(k)); }
};

template <typename T>
requires(std::is_floating_point_v<T> || std::is_same_v<T, char> || std::is_same_v<T, bool> ||
         std::is_same_v<T, long long> || std::is_same_v<T, long>) struct WideArgument<T>
{
    // Floating-point scalars are 's' and get real draws; char, bool and the long types are 'c' and
    // get whole ones.
    static constexpr char kind = std::is_floating_point_v<T> ? 's' : 'c';
    static constexpr bool supported = true;
    static T Get(WideCall& call, int k) { return static_cast<T>(call.Scalar(k)); }
};

template <typename R>
constexpr bool ReturnSupported()
{
    return std::is_void_v<R> || std::is_arithmetic_v<R>;
}

// The index sequence pairs each argument type with its parameter number, so the rule must list its
// parameters in the order of the signature.
template <typename R, typename... A, std::size_t... I>
void Invoke(R (*function)(A...), WideCall& call, std::index_sequence<I...>)
{
    if constexpr (std::is_void_v<R>)
        function(WideArgument<A>::Get(call, static_cast<int>(I))...);
    else
    {
        const R value = function(WideArgument<A>::Get(call, static_cast<int>(I))...);
        // Zeroed first, so that a return type narrower than 8 bytes leaves the same upper bytes
        // each time.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(R));
        call.SetReturn(std::is_floating_point_v<R> ? (sizeof(R) == 4 ? 'f' : 'd') : 'i', static_cast<double>(value),
                       bits);
    }
}

// Returns null for a family without a rule. The pointer leads into the rule list, which has to
// stay alive and unchanged as long as the families are used.
const WideRule* RuleFor(const std::string& name)
{
    for (const WideRule& rule : WideRules())
        if (rule.family == name)
            return &rule;
    for (const WideRule& rule : WideFilterRunnerRules())
        if (rule.family == name)
            return &rule;
    return nullptr;
}

template <typename Signature>
struct MakeFamily;

template <typename R, typename... A>
struct MakeFamily<R(A...)>
{
    using Function = R (*)(A...);
    static WideFamily Make(const char* name, Function portable, Function avx2, Function avx512)
    {
        WideFamily family;
        family.name = name;
        family.builds[0] = portable != nullptr;
        family.builds[1] = avx2 != nullptr;
        family.builds[2] = avx512 != nullptr;
        family.rule = RuleFor(name);
        // One letter per parameter: WideProbe_Record2Sto1Blocks gives fffnnin, with i for the
        // position reference and n for the plain ints.
        family.kinds = std::string{WideArgument<A>::kind...};
        constexpr bool invocable = (WideArgument<A>::supported && ...) && ReturnSupported<R>();
        family.invocable = invocable;
        const Function builds[3] = {portable, avx2, avx512};
        // Captures by value, because the table of builds is a local of Make and the function
        // outlives it.
        family.run = [=](WideBuild build, WideCall& call, std::string& why)
        {
            // Decided at compile time, so that Invoke is not instantiated for argument types that
            // have no Get. The family is still listed and gives its reason when run.
            if constexpr (!invocable)
            {
                why = "the generic invoker cannot make this family's arguments: give it a runner";
                return false;
            }
            else
            {
                // Relies on the enum counting Portable, AVX2 and AVX512 as 0, 1 and 2, in the
                // order of the table above.
                const Function function = builds[static_cast<int>(build)];
                if (function == nullptr)
                {
                    why = std::string("no ") + WideBuildName(build) + " build";
                    return false;
                }
                Invoke(function, call, std::index_sequence_for<A...>{});
                return true;
            }
        };
        return family;
    }
};

// One expansion per kernel in a list, ending in a comma for the initializer below. The family name
// is the kernel's name as text and has to match the rule's spelling exactly.
#define DRIFT_WIDE_REGISTRY_ENTRY(name, result, parameters, arguments)                                                 \
    MakeFamily<result parameters>::Make(#name, &name##_Default, &name##_AVX2, &name##_AVX512),
} // namespace

const std::vector<WideFamily>& WideFamilies()
{
    // Built once, at the first call, and shared afterwards. A kernel added to one of these lists
    // is registered without a change here, while a new list needs its own line.
    static const std::vector<WideFamily> families = {
        DRIFT_ARRAY_FLOAT_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY) DRIFT_ARRAY_DOUBLE_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY)
            DRIFT_STEREO_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY) DRIFT_MODULATION_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY)
                DRIFT_ENVELOPE_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY) DRIFT_INTERPOLATION_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY)
                    DRIFT_ARRAY_STRETCH_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY)
                        DRIFT_CONVOLUTION_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY)
                            DRIFT_SATURATION_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY)
                                DRIFT_FILTER_RUNNER_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY)
                                    DRIFT_OSCILLATOR_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY)
                                        DRIFT_WAVEFORM_TRANSFORM_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY)
                                            DRIFT_DELAY_LINE_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY)
                                                DRIFT_WIDE_PROBE_KERNELS(DRIFT_WIDE_REGISTRY_ENTRY)};
    return families;
}
