/*
 * Stores and edits string text in one of three states: a literal that only points at its bytes,
 * units inline in the object, or a pointer to a reference-counted heap block. Literal and heap
 * pointers occupy the same storage as the inline units, so a pointer is read out before units are
 * written there. Copies share literals and long heap texts; a change first calls PrepareToModify
 * or PrepareToModifyAndResize, which give the string units of its own. The parameter n is the
 * inline room in units, terminator included, so at most n - 1 units stay inline. Number
 * conversions build text in a local buffer and then replace the storage.
 */
#include "text/MString.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

template class MStringT<4>;
template class MStringT<24>;
template class MStringT<60>;

// ---------------------------------------------------------------------------
// MChar

MChar MChar::LookUpWithoutDiacritics() const noexcept
{
    // Binary search over the first column, so the table's rows must stay sorted by it in ascending
    // order. A unit without a row comes back unchanged.
    int low = 0;
    int high = RemoveDiacriticsTabSize - 1;
    while (low <= high)
    {
        int const middle = (low + high) / 2;
        std::uint16_t const character = RemoveDiacriticsTab[middle][0];
        if (character == unit)
            return MChar(static_cast<char16_t>(RemoveDiacriticsTab[middle][1]));
        if (character < unit)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return *this;
}

// ---------------------------------------------------------------------------
// Heap blocks: a 32-bit size in bytes and an atomic 32-bit reference count,
// then the units and their terminator. Strings point at the first unit.

namespace
{

struct HeapHeader
{
    // Bytes of the whole block, header and terminator included; UnitRoom turns it into units.
    std::int32_t capacity;
    // A plain integer reached through CountOf, which keeps the header trivially copyable: growing
    // a block moves it with memcpy or realloc.
    std::int32_t referenceCount;
};
// MStringBase::AppendRoom reads both fields inline.
static_assert(sizeof(HeapHeader) == 8 && offsetof(HeapHeader, referenceCount) == 4);

// Blocks up to this size grow by a new allocation and a copy, larger ones by realloc.
constexpr std::int32_t SmallStringBytes = 1024;

// The largest power of two a signed 32-bit size can hold is 2^30 bytes.
constexpr int MaximumHeapUnits = ((1 << 30) - 10) / 2;

// Valid only for a pointer to the first unit of a heap block; inline units have no header in front
// of them.
HeapHeader* HeaderOf(MChar* units) noexcept
{
    return reinterpret_cast<HeapHeader*>(reinterpret_cast<unsigned char*>(units) - sizeof(HeapHeader));
}

HeapHeader const* HeaderOf(MChar const* units) noexcept
{
    return reinterpret_cast<HeapHeader const*>(reinterpret_cast<unsigned char const*>(units) - sizeof(HeapHeader));
}

std::atomic_ref<std::int32_t> CountOf(HeapHeader* header) noexcept
{
    return std::atomic_ref<std::int32_t>(header->referenceCount);
}

// Header, units and terminator, rounded up to a power of two.
std::int32_t BlockSizeFor(int units)
{
    if (units < 0)
        units = 0;
    // The largest count allowed needs exactly 2^30 bytes. One unit more would round up to 2^31,
    // which the signed size cannot hold.
    if (units > MaximumHeapUnits)
        throw std::bad_alloc();
    // The 10 is 8 bytes of header and 2 of terminator. 27 units need 64 bytes and get a block of
    // 64; 28 need 66 and get 128.
    return static_cast<std::int32_t>(std::bit_ceil(static_cast<std::uint32_t>(2 * units + 10)));
}

int UnitRoom(std::int32_t capacity) noexcept
{
    // The reverse of BlockSizeFor: a block of 128 bytes has (128 - 8) / 2 - 1 = 59 units of room
    // besides the terminator.
    return (capacity - static_cast<std::int32_t>(sizeof(HeapHeader))) / 2 - 1;
}

// The caller owns the one reference and must write the units and the terminator, which are
// uninitialized here.
MChar* NewBlock(int units)
{
    std::int32_t const size = BlockSizeFor(units);
    auto* header = static_cast<HeapHeader*>(std::malloc(static_cast<std::size_t>(size)));
    if (header == nullptr)
        throw std::bad_alloc();
    header->capacity = size;
    // Relaxed is enough, as no other thread can know the block yet.
    CountOf(header).store(1, std::memory_order_relaxed);
    return reinterpret_cast<MChar*>(header + 1);
}

// A block whose count is 1 is reachable only from the string asking, so
// the owner may write it; acquire pairs with the release of the sharers that
// let go, so their reads are done before ours begin.
bool IsShared(MChar* units) noexcept
{
    return CountOf(HeaderOf(units)).load(std::memory_order_acquire) >= 2;
}

void AddReference(MChar* units) noexcept
{
    // Relaxed is enough: the string being copied holds a reference, so the count cannot reach zero
    // meanwhile.
    CountOf(HeaderOf(units)).fetch_add(1, std::memory_order_relaxed);
}

void ReleaseBlock(MChar* units) noexcept
{
    HeapHeader* header = HeaderOf(units);
    // fetch_sub gives the count before the decrement, so 1 means that the last reference is gone.
    // Acquire and release together make the other holders' accesses finish before the block is
    // freed.
    if (CountOf(header).fetch_sub(1, std::memory_order_acq_rel) == 1)
        std::free(header);
}

void WidenBytes(MChar* destination, char const* bytes, int count) noexcept
{
    // One unit per byte: multi-byte sequences are not decoded, so a text's length in bytes is its
    // length in units.
    for (int i = 0; i < count; ++i)
        destination[i] = MChar(bytes[i]);
}

// The ranges must not overlap. A count of zero or less copies nothing.
void CopyUnits(MChar* destination, MChar const* units, int count) noexcept
{
    if (count > 0)
        std::memcpy(destination, units, static_cast<std::size_t>(count) * sizeof(MChar));
}

int CheckedSum(int a, int b)
{
    // Added in 64 bits so that two large lengths cannot overflow int. The appending methods call
    // this before they touch the string, so a throw leaves it unchanged.
    long long const sum = static_cast<long long>(a) + b;
    if (sum > MaximumHeapUnits)
        throw std::bad_alloc();
    return static_cast<int>(sum);
}

} // namespace

// ---------------------------------------------------------------------------
// Storage states

int MStringBase::GetHeapReferenceCount() const noexcept
{
    if (state != StateHeap)
        return 0;
    // atomic_ref needs an object that is not const, even for a load.
    auto* header = const_cast<HeapHeader*>(HeaderOf(Units()));
    // Only a snapshot: other threads may change the count at once. Decisions about writing go
    // through IsShared, which loads with acquire.
    return CountOf(header).load(std::memory_order_relaxed);
}

int MStringBase::GetHeapCapacity() const noexcept
{
    return state == StateHeap ? HeaderOf(Units())->capacity : 0;
}

void MStringBase::SetLiteral(char const* text) noexcept
{
    // Null is taken as the empty text.
    if (text == nullptr)
        text = "";
    SetLiteral(text, static_cast<int>(std::strlen(text)));
}

void MStringBase::SetUnit(MChar unit) noexcept
{
    // Nothing is released here, so a string that holds a heap block must let go of it first.
    length = 1;
    state = StateInline;
    MChar* units = reinterpret_cast<MChar*>(Storage());
    units[0] = unit;
    units[1] = MChar(u'\0');
}

void MStringBase::ReleaseHeap() noexcept
{
    // Only for a string in the heap state. The state and the pointer stay as they were, so the
    // caller must give the string new storage before it is used again.
    ReleaseBlock(Units());
}

// Fills a string that holds nothing.
void MStringBase::AttachString(MStringBase const& source, int n)
{
    int const theLength = source.length;
    if (source.state == StateLiteral)
    {
        // A literal is shared by pointer whatever its length; n does not matter.
        SetLiteral(source.LiteralText(), theLength);
        return;
    }
    MChar const* units = source.Units();
    // A short text is copied inline even from a heap block. With n = 24, 23 units fit and 24 do
    // not.
    if (theLength <= n - 1)
    {
        length = theLength;
        state = StateInline;
        // The extra unit is the terminator, here and in the other copies of length + 1.
        CopyUnits(reinterpret_cast<MChar*>(Storage()), units, theLength + 1);
        return;
    }
    if (source.state == StateHeap)
    {
        MChar* shared = const_cast<MChar*>(units);
        // The source's own reference keeps the block alive while this one is added.
        AddReference(shared);
        length = theLength;
        state = StateHeap;
        *reinterpret_cast<MChar**>(Storage()) = shared;
        return;
    }
    // An inline text of a larger size that does not fit inline here.
    MChar* block = NewBlock(theLength);
    CopyUnits(block, units, theLength + 1);
    length = theLength;
    state = StateHeap;
    *reinterpret_cast<MChar**>(Storage()) = block;
}

void MStringBase::AssignString(MStringBase const& source, int n)
{
    // Without this, the string would release its text and then read it as the source.
    if (&source == this)
        return;
    // Taking the new reference before letting go of the old one keeps a block
    // that both strings share alive; an allocation failure leaves this string
    // as it was.
    if (source.state == StateHeap && source.length > n - 1)
    {
        MChar* shared = const_cast<MChar*>(source.Units());
        AddReference(shared);
        Release();
        length = source.length;
        state = StateHeap;
        *reinterpret_cast<MChar**>(Storage()) = shared;
        return;
    }
    if (source.state == StateInline && source.length > n - 1)
    {
        // Allocated before the release, so a failure leaves the old text in place.
        MChar* block = NewBlock(source.length);
        CopyUnits(block, source.Units(), source.length + 1);
        Release();
        length = source.length;
        state = StateHeap;
        *reinterpret_cast<MChar**>(Storage()) = block;
        return;
    }
    // What is left is a literal or a text that fits inline. Neither allocates, so the old text can
    // go first. If both strings share a block, the source's reference keeps it alive for the copy.
    Release();
    AttachString(source, n);
}

// Same size only: the source's state fits here as it is.
void MStringBase::MoveString(MStringBase& source, char const* sourceEmpty) noexcept
{
    // This string must hold nothing yet, as its old storage is overwritten without a release.
    length = source.length;
    state = source.state;
    if (source.state == StateInline)
        CopyUnits(reinterpret_cast<MChar*>(Storage()), source.Units(), source.length + 1);
    else
        std::memcpy(Storage(), source.Storage(), sizeof(void*));
    // A heap reference has changed owner without its count changing. The source must forget the
    // pointer, or both strings would release the same reference.
    source.SetLiteral(sourceEmpty, 0);
}

// Room for count units and a terminator in a string whose old content the
// caller has released or never filled: the inline buffer when it is large
// enough, else a new heap block. Sets the length and writes the terminator;
// the caller fills the units.
MChar* MStringBase::NewStorage(int count, int n)
{
    MChar* target;
    if (count <= n - 1)
    {
        target = reinterpret_cast<MChar*>(Storage());
        state = StateInline;
    }
    else
    {
        // Allocated before the state changes to heap, so that state is not set without a block
        // behind it.
        target = NewBlock(count);
        state = StateHeap;
        *reinterpret_cast<MChar**>(Storage()) = target;
    }
    target[count] = MChar(u'\0');
    length = count;
    return target;
}

void MStringBase::ReplaceStorage(MChar const* units, int count, int n)
{
    // The units must lie outside this string's inline storage, because NewStorage writes its
    // terminator before they are copied. The old block is not released here.
    CopyUnits(NewStorage(count, n), units, count);
}

void MStringBase::ReplaceStorageBytes(char const* bytes, int count, int n)
{
    WidenBytes(NewStorage(count, n), bytes, count);
}

// Afterwards the string is inline, or the only holder of its block, with the same text and length.
// An inline string needs no work.
void MStringBase::PrepareToModify(int n)
{
    if (state == StateLiteral)
    {
        // The pointer lies where the inline units go: read it first.
        ReplaceStorageBytes(LiteralText(), length, n);
        return;
    }
    if (state == StateHeap)
    {
        MChar* old = Units();
        if (!IsShared(old))
            return;
        int const theLength = length;
        // A text that fits goes back inline instead of into another block.
        if (theLength <= n - 1)
        {
            ReplaceStorage(old, theLength, n);
        }
        else
        {
            MChar* block = NewBlock(theLength);
            CopyUnits(block, old, theLength + 1);
            *reinterpret_cast<MChar**>(Storage()) = block;
        }
        // Released last because the copies above read from it. If the other sharers have let go
        // since the check, this frees the block.
        ReleaseBlock(old);
    }
}

// Makes room for count units and a terminator, keeping the first min(length, count) units. Where
// the present storage already serves, it returns with length and terminator untouched, so the
// caller must write both after filling in its units.
void MStringBase::PrepareToModifyAndResize(int count, int n)
{
    if (count < 0)
        count = 0;
    int const keep = std::min(length, count);
    switch (state)
    {
    case StateInline:
        if (count < n)
            return;
        {
            // The units are copied out before the block's pointer is stored, since that pointer
            // overwrites the first of them.
            MChar* block = NewBlock(count);
            CopyUnits(block, Units(), keep);
            block[keep] = MChar(u'\0');
            state = StateHeap;
            length = keep;
            *reinterpret_cast<MChar**>(Storage()) = block;
        }
        return;
    case StateLiteral:
    {
        // Widening inline overwrites the stored pointer, so it is kept in a local first.
        char const* bytes = LiteralText();
        MChar* target;
        if (count <= n - 1)
        {
            target = reinterpret_cast<MChar*>(Storage());
            WidenBytes(target, bytes, keep);
            state = StateInline;
        }
        else
        {
            target = NewBlock(count);
            WidenBytes(target, bytes, keep);
            state = StateHeap;
            *reinterpret_cast<MChar**>(Storage()) = target;
        }
        target[keep] = MChar(u'\0');
        length = keep;
        return;
    }
    default:
    {
        MChar* old = Units();
        if (!IsShared(old))
        {
            std::int32_t const size = BlockSizeFor(count);
            HeapHeader* header = HeaderOf(old);
            // Sizes are powers of two, so most small appends end here. 100 units need 210 bytes
            // and get 256, which serves up to 123 units; the 124th moves the text to 512.
            if (header->capacity >= size)
                return;
            HeapHeader* grown;
            if (size <= SmallStringBytes)
            {
                // Small blocks come from the allocator's per-thread cache,
                // which realloc passes by: a fresh block and a copy cost less.
                grown = static_cast<HeapHeader*>(std::malloc(static_cast<std::size_t>(size)));
                if (grown == nullptr)
                    throw std::bad_alloc();
                // The header is copied with its count of 1; the capacity, still the old size, is
                // corrected below.
                std::memcpy(grown, header, sizeof(HeapHeader) + static_cast<std::size_t>(length + 1) * sizeof(MChar));
                std::free(header);
            }
            else
            {
                // Possible only because no other string points at this block, which may move. If
                // realloc fails, the old block is still valid and the string still points at it.
                grown = static_cast<HeapHeader*>(std::realloc(header, static_cast<std::size_t>(size)));
                if (grown == nullptr)
                    throw std::bad_alloc();
            }
            grown->capacity = size;
            *reinterpret_cast<MChar**>(Storage()) = reinterpret_cast<MChar*>(grown + 1);
            return;
        }
        // Others still read the shared block, so this string takes a copy of the part it keeps and
        // then drops its reference.
        MChar* target;
        if (count <= n - 1)
        {
            target = reinterpret_cast<MChar*>(Storage());
            CopyUnits(target, old, keep);
            state = StateInline;
        }
        else
        {
            target = NewBlock(count);
            CopyUnits(target, old, keep);
            *reinterpret_cast<MChar**>(Storage()) = target;
        }
        ReleaseBlock(old);
        target[keep] = MChar(u'\0');
        length = keep;
        return;
    }
    }
}

// The pointer holds until the string next changes its storage. A copy of the string made meanwhile
// may share a heap block, and writes through the pointer would then show in both. A change of
// length must be set with SetLength.
MChar* MStringBase::GetBuffer(int n)
{
    PrepareToModify(n);
    return Units();
}

void MStringBase::SetLength(int count, int n)
{
    PrepareToModify(n);
    int const room = state == StateHeap ? UnitRoom(HeaderOf(Units())->capacity) : n - 1;
    // The length can grow only into room that is already there: an inline string with n = 24 asked
    // for 30 gets 23. Units between the old and the new length are not initialized here.
    count = std::clamp(count, 0, room);
    Units()[count] = MChar(u'\0');
    length = count;
}

void MStringBase::SetAt(int i, MChar unit, int n)
{
    // Checked first, so an index out of range does not even cost a shared string its copy.
    if (i < 0 || i >= length)
        return;
    PrepareToModify(n);
    Units()[i] = unit;
}

// ---------------------------------------------------------------------------
// Appending

void MStringBase::Append(MStringBase const& other, int n)
{
    int const otherLength = other.length;
    // Appending nothing leaves a literal or shared text shared.
    if (otherLength == 0)
        return;
    int const theLength = length;
    int const total = CheckedSum(theLength, otherLength);
    if (&other == this)
    {
        // Units() is read after this call because the storage may have moved. "ab" appended to
        // itself has a total of 4, and units 0 and 1 are copied to 2 and 3.
        PrepareToModifyAndResize(total, n);
        MChar* units = Units();
        CopyUnits(units + theLength, units, theLength);
    }
    else
    {
        PrepareToModifyAndResize(total, n);
        MChar* units = Units();
        // If both strings shared a block, this one has moved to its own copy by now, and the
        // other's reference keeps its units readable.
        if (other.state == StateLiteral)
            WidenBytes(units + theLength, other.LiteralText(), otherLength);
        else
            CopyUnits(units + theLength, other.Units(), otherLength);
    }
    Units()[total] = MChar(u'\0');
    length = total;
}

void MStringBase::AppendBytes(char const* text, int n)
{
    if (text == nullptr || text[0] == '\0')
        return;
    std::size_t const byteCount = std::strlen(text);
    // Compared as size_t before the cast to int, which could otherwise cut a huge length down to a
    // small one.
    if (byteCount > static_cast<std::size_t>(MaximumHeapUnits))
        throw std::bad_alloc();
    int const theLength = length;
    int const total = CheckedSum(theLength, static_cast<int>(byteCount));
    PrepareToModifyAndResize(total, n);
    MChar* units = Units();
    WidenBytes(units + theLength, text, static_cast<int>(byteCount));
    units[total] = MChar(u'\0');
    length = total;
}

// The unit comes by value, so one taken from this same string survives a move of the storage.
void MStringBase::AppendUnit(MChar unit, int n)
{
    int const theLength = length;
    int const total = CheckedSum(theLength, 1);
    PrepareToModifyAndResize(total, n);
    MChar* units = Units();
    units[theLength] = unit;
    units[total] = MChar(u'\0');
    length = total;
}

// ---------------------------------------------------------------------------
// Numbers to text

namespace
{

// Sign, padding and digits together.
constexpr int MaximumNumberUnits = 62;

} // namespace

// Writes from the end of a local buffer towards its start, as the digits come out lowest first.
// Padding goes between sign and digits: -42 with minDigits 5 gives "-00042" with pad '0' and "-
// 42" with a space.
void MStringBase::InitializeInt(bool negative, unsigned long long magnitude, int radix, int minDigits, MChar pad, int n)
{
    // An unsupported radix would index past the digit table or never end.
    radix = std::clamp(radix, 2, 16);
    minDigits = std::clamp(minDigits, 0, MaximumNumberUnits - (negative ? 1 : 0));

    // 64 binary digits of -2^63 and a sign fit too.
    MChar text[72];
    int position = 72;
    int digits = 0;
    // The body runs at least once, so zero gives "0".
    do
    {
        text[--position] = MChar(MChar::HexaCharacters[magnitude % static_cast<unsigned>(radix)]);
        magnitude /= static_cast<unsigned>(radix);
        ++digits;
    } while (magnitude != 0);
    while (digits < minDigits)
    {
        text[--position] = pad;
        ++digits;
    }
    if (negative)
        text[--position] = MChar('-');

    Release();
    ReplaceStorage(text + position, 72 - position, n);
}

namespace
{

// Rounds half to even whatever the floating-point environment says, and
// keeps the low 32 bits of the integer (0 for NaN and infinities).
int RoundToInt32(double x) noexcept
{
    if (!std::isfinite(x))
        return 0;
    double const floor = std::floor(x);
    double const fraction = x - floor; // exact
    double rounded = floor;
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3,
    // which is odd, so the result is -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0))
        rounded = floor + 1.0;
    double low = std::fmod(rounded, 4294967296.0); // exact, sign of rounded
    // fmod keeps the sign, so -1 becomes 4294967295 here, whose 32 bits are -1 again as an int.
    // 4294967301 comes out as 5.
    if (low < 0.0)
        low += 4294967296.0;
    return static_cast<int>(static_cast<std::uint32_t>(low));
}

} // namespace

void MStringBase::InitializeFloat(double x, int decimals, int n)
{
    // decimals is an 8-bit count; precision beyond 99 digits has no meaning
    // for a double and only costs buffer.
    decimals = std::clamp(decimals, 0, 99);
    if (decimals == 0)
    {
        // Without decimals the number passes through 32 bits, so larger values wrap and NaN gives
        // "0". The magnitude is negated in 64 bits because int cannot hold that of -2147483648.
        int const value = RoundToInt32(x);
        bool const negative = value < 0;
        unsigned long long const magnitude = negative
                                                 ? 0ull - static_cast<unsigned long long>(static_cast<long long>(value))
                                                 : static_cast<unsigned long long>(value);
        InitializeInt(negative, magnitude, 10, 0, MChar(' '), n);
        return;
    }
    // The largest double in fixed notation with 9 decimals needs 320 bytes.
    char text[400];
    std::to_chars_result result;
    // Below 10, decimals counts the digits after the point; from 10 on, it counts significant
    // digits in general notation. 1.5 gives "1.50" with 2 and "1.5" with 10.
    if (decimals < 10)
    {
        // Tiny values become a plain zero, which also drops the sign: -0.0000001 with 2 decimals
        // gives "0.00".
        if (std::fabs(x) < 0.000001)
            x = 0.0;
        result = std::to_chars(text, text + sizeof(text), x, std::chars_format::fixed, decimals);
    }
    else
    {
        result = std::to_chars(text, text + sizeof(text), x, std::chars_format::general, decimals);
    }
    // A failed conversion leaves an empty string.
    int const count = result.ec == std::errc() ? static_cast<int>(result.ptr - text) : 0;
    Release();
    ReplaceStorageBytes(text, count, n);
}

// ---------------------------------------------------------------------------
// Text to numbers

int MStringBase::GetInt() const noexcept
{
    // Reads an optional '-' and the digits right after it. Spaces and '+' are not skipped: "-12x"
    // gives -12, while " 5", "+5" and an empty string give 0.
    int i = 0;
    bool const negative = (*this)[0] == u'-';
    if (negative)
        ++i;
    // Unsigned, so too many digits wrap instead of overflowing: "4294967297" gives 1. The negation
    // below also works for "-2147483648".
    std::uint32_t value = 0;
    for (;; ++i)
    {
        char16_t const unit = (*this)[i];
        if (unit < u'0' || unit > u'9')
            break;
        value = value * 10u + static_cast<std::uint32_t>(unit - u'0');
    }
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

// The same reading as GetInt, wrapping at 64 bits.
long long MStringBase::GetInt64() const noexcept
{
    int i = 0;
    bool const negative = (*this)[0] == u'-';
    if (negative)
        ++i;
    std::uint64_t value = 0;
    for (;; ++i)
    {
        char16_t const unit = (*this)[i];
        if (unit < u'0' || unit > u'9')
            break;
        value = value * 10u + static_cast<std::uint64_t>(unit - u'0');
    }
    if (negative)
        value = 0u - value;
    return static_cast<long long>(value);
}

namespace
{

// The character GetDouble reads for a unit: its base letter when that is
// ASCII, "," as ".", and anything else as a byte that ends the number.
char NumberCharacter(MChar unit) noexcept
{
    char16_t const base = unit.GetWithoutDiacritics();
    if (base == u',')
        return '.';
    return base < 0x80 ? static_cast<char>(base) : '\x7f';
}

bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

} // namespace

double MStringBase::GetDouble() const
{
    int const theLength = length;
    int i = 0;
    // Past the end this gives a zero character, which matches nothing looked for below, so the
    // scans need no bounds checks of their own.
    auto at = [&](int index) noexcept -> char
    {
        return index < theLength ? NumberCharacter((*this)[index]) : '\0';
    };

    while (true)
    {
        char const c = at(i);
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            ++i;
        else
            break;
    }
    bool negative = false;
    // from_chars does not accept a leading '+', so the sign is remembered and applied at the end.
    if (at(i) == '+' || at(i) == '-')
    {
        negative = at(i) == '-';
        ++i;
    }

    // The longest prefix that forms a decimal number, collected without its
    // sign for from_chars.
    std::string number;
    // Places the value as 0.d... times ten to this power: 3 for "123.4", -1 for "0.05". It is
    // needed only when from_chars reports a number out of range.
    int significantExponent = 0; // decimal position of the first nonzero digit
    bool seenNonzero = false;
    int digitCount = 0;
    for (; IsDigit(at(i)); ++i, ++digitCount)
    {
        number.push_back(at(i));
        if (seenNonzero || at(i) != '0')
        {
            seenNonzero = true;
            ++significantExponent;
        }
    }
    if (at(i) == '.')
    {
        number.push_back('.');
        ++i;
        for (; IsDigit(at(i)); ++i, ++digitCount)
        {
            number.push_back(at(i));
            if (!seenNonzero)
            {
                if (at(i) == '0')
                    --significantExponent;
                else
                    seenNonzero = true;
            }
        }
    }
    if (digitCount == 0)
    {
        // As atof: "inf", "infinity" and "nan" in any case (after the sign).
        auto matches = [&](char const* word) noexcept
        {
            // Compares just the start of what follows, so "inf" covers "infinity" as well.
            for (int k = 0; word[k] != '\0'; ++k)
            {
                char c = at(i + k);
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
                if (c != word[k])
                    return false;
            }
            return true;
        };
        if (matches("inf"))
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        if (matches("nan"))
            return std::numeric_limits<double>::quiet_NaN();
        return 0.0;
    }
    long long exponent = 0;
    if (at(i) == 'e' || at(i) == 'E')
    {
        // Looks ahead with j: without a digit after the 'e' and its sign, there is no exponent,
        // and "2em" reads as 2.
        int j = i + 1;
        bool exponentNegative = false;
        if (at(j) == '+' || at(j) == '-')
        {
            exponentNegative = at(j) == '-';
            ++j;
        }
        if (IsDigit(at(j)))
        {
            number.push_back('e');
            if (exponentNegative)
                number.push_back('-');
            for (; IsDigit(at(j)); ++j)
            {
                number.push_back(at(j));
                // Stops growing at a billion, so a long row of digits cannot overflow it. The text
                // for from_chars still gets every digit.
                if (exponent < 1000000000)
                    exponent = exponent * 10 + (at(j) - '0');
            }
            if (exponentNegative)
                exponent = -exponent;
        }
    }

    double value = 0.0;
    auto const result =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    // from_chars leaves value unmodified here and does not tell too large from too small. "1e400"
    // has 1 + 400 > 0 and gives infinity; "0.001e-400" has -2 - 400 and gives zero.
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large becomes infinity and too small zero, as atof gives them.
        value = seenNonzero && significantExponent + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    else if (result.ec != std::errc())
    {
        value = 0.0;
    }
    // Negating at the end also gives "-0" its negative zero.
    return negative ? -value : value;
}

// The destination needs room for length bytes, and one more when a terminator is asked for. The
// result counts that terminator: "abc" gives 3 without it and 4 with it.
int MStringBase::GetASCII(char* destination, char zeroTerminate) const noexcept
{
    int const theLength = length;
    if (state == StateLiteral)
    {
        // Literal bytes are copied as they are. The other states go unit by unit through
        // GetWithoutDiacritics and keep only the low 8 bits of the result.
        std::memcpy(destination, LiteralText(), static_cast<std::size_t>(theLength));
    }
    else
    {
        MChar const* units = Units();
        for (int i = 0; i < theLength; ++i)
            destination[i] = static_cast<char>(static_cast<std::uint8_t>(units[i].GetWithoutDiacritics()));
    }
    if (zeroTerminate == 0)
        return theLength;
    destination[theLength] = '\0';
    return theLength + 1;
}
