#pragma once

// Hash maps built from lists.
//
// MHashMapBaseT<Item> keeps a power-of-two number of buckets (32 unless
// Initialize chose another), each a list with room for 4 items inline, kept
// sorted by key. An item holds a key and a value, each stored as its item
// template says:
//
//   MStaticListItem<T>   plain value        MStaticListItemC<T>  object in place
//   MListItem<T>         owned pointer      MPointerListItem<T>  borrowed pointer
//
// Text keys (MStringT<60>) hash with the text hash, which folds ASCII letter
// case, and compare with CompareStrings, so "Gain" finds "GAIN". Pointer keys
// hash their address, MChar and other number keys their value. Adding never
// checks for an equal key: test with Exists first where keys must be unique.
//
// A map carries no lock; one thread at a time uses it.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "containers/MList.h"
#include "containers/MPtr.h"
#include "text/MString.h"
#include "text/MStringCompare.h"

// Hash and order of a key type.
template <class K>
struct MHashKeyTraits
{
    static std::uint32_t Hash(const K& key) noexcept
    {
        if constexpr (std::is_enum_v<K>)
            return MHashKeyTraits<std::underlying_type_t<K>>::Hash(static_cast<std::underlying_type_t<K>>(key));
        else
        {
            static_assert(std::is_integral_v<K>, "no hash for this key type");
            const auto value = static_cast<std::uint64_t>(key);
            return static_cast<std::uint32_t>(value) ^ static_cast<std::uint32_t>(value >> 32);
        }
    }
    static int Compare(const K& a, const K& b) noexcept { return a < b ? -1 : (b < a ? 1 : 0); }
};

namespace MPrivate
{
// Address keys: the low 32 bits p of the address, hashed p ^ (p >> 7),
// ordered as signed 64-bit numbers.
inline std::uint32_t MHashAddress(const void* pointer) noexcept
{
    const auto p = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
    return p ^ (p >> 7);
}
inline int MCompareAddresses(const void* a, const void* b) noexcept
{
    const auto x = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(a));
    const auto y = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(b));
    return x < y ? -1 : (x > y ? 1 : 0);
}
} // namespace MPrivate

template <class T>
struct MHashKeyTraits<T*>
{
    static std::uint32_t Hash(const T* key) noexcept { return MPrivate::MHashAddress(key); }
    static int Compare(const T* a, const T* b) noexcept { return MPrivate::MCompareAddresses(a, b); }
};

template <class T, bool Flag>
struct MHashKeyTraits<MPtr<T, Flag>>
{
    static std::uint32_t Hash(const MPtr<T, Flag>& key) noexcept { return MPrivate::MHashAddress(key.Get()); }
    static int Compare(const MPtr<T, Flag>& a, const MPtr<T, Flag>& b) noexcept
    {
        return MPrivate::MCompareAddresses(a.Get(), b.Get());
    }
};

template <>
struct MHashKeyTraits<MChar>
{
    static std::uint32_t Hash(MChar key) noexcept { return static_cast<char16_t>(key); }
    static int Compare(MChar a, MChar b) noexcept
    {
        return static_cast<int>(static_cast<char16_t>(a)) - static_cast<int>(static_cast<char16_t>(b));
    }
};

template <int N>
struct MHashKeyTraits<MStringT<N>>
{
    static std::uint32_t Hash(const MStringT<N>& key) noexcept { return MTextHash(key); }
    static int Compare(const MStringT<N>& a, const MStringT<N>& b) noexcept
    {
        return MOrder<MStringT<N>>::Compare(a, b);
    }
};

// The four ways an item stores its key or value.
template <class T>
struct MStaticListItem
{
    static constexpr MItemType::Enum Kind = MItemType::Value;
    using Type = T;
    using Stored = T;
    using Argument = const T&;
    static_assert(std::is_trivially_copyable_v<T>, "plain item parts are trivially copyable data");
};

template <class T>
struct MStaticListItemC
{
    static constexpr MItemType::Enum Kind = MItemType::Object;
    using Type = T;
    using Stored = T;
    using Argument = const T&;
};

template <class T>
struct MListItem
{
    static constexpr MItemType::Enum Kind = MItemType::Owned;
    using Type = T;
    using Stored = T*;
    using Argument = T*;
};

template <class T>
struct MPointerListItem
{
    static constexpr MItemType::Enum Kind = MItemType::Borrowed;
    using Type = T;
    using Stored = T*;
    using Argument = T*;
};

namespace MPrivate
{
template <class T, MItemType::Enum K>
struct MItemOfKind;
template <class T>
struct MItemOfKind<T, MItemType::Value>
{
    using Type = MStaticListItem<T>;
};
template <class T>
struct MItemOfKind<T, MItemType::Object>
{
    using Type = MStaticListItemC<T>;
};
template <class T>
struct MItemOfKind<T, MItemType::Owned>
{
    using Type = MListItem<T>;
};
template <class T>
struct MItemOfKind<T, MItemType::Borrowed>
{
    using Type = MPointerListItem<T>;
};

constexpr MRelocationKind MCombineRelocation(MRelocationKind a, MRelocationKind b) noexcept
{
    if (a == MRelocationKind::Construct || b == MRelocationKind::Construct)
        return MRelocationKind::Construct;
    if (a == MRelocationKind::BitwiseRepair || b == MRelocationKind::BitwiseRepair)
        return MRelocationKind::BitwiseRepair;
    return MRelocationKind::Bitwise;
}
} // namespace MPrivate

// One entry of a hash map: the key, then the value, each stored by its item
// kind. An owned value is deleted with the item and deep-copied with it.
template <class KeyItem, class ValueItem, char Flag = 0>
class MHashMapItemT
{
    static_assert(KeyItem::Kind == MItemType::Value || KeyItem::Kind == MItemType::Object, "keys are held in place");

public:
    using Key = typename KeyItem::Type;
    using Value = typename ValueItem::Type;
    using StoredValue = typename ValueItem::Stored;
    static constexpr bool OwnsValue = ValueItem::Kind == MItemType::Owned;
    static constexpr bool PointerValue = ValueItem::Kind == MItemType::Owned || ValueItem::Kind == MItemType::Borrowed;

    static constexpr MRelocationKind MRelocation =
        MPrivate::MCombineRelocation(MRelocationTraits<Key>::Kind, MRelocationTraits<StoredValue>::Kind);
    void RepairAfterRelocation() noexcept
    {
        MRelocationTraits<Key>::Repair(key);
        MRelocationTraits<StoredValue>::Repair(value);
    }

    MHashMapItemT(const Key& theKey, typename ValueItem::Argument theValue) : key(theKey), value(theValue) {}

    MHashMapItemT(const MHashMapItemT& other) : key(other.key), value(CopyValue(other.value)) {}

    MHashMapItemT(MHashMapItemT&& other) noexcept(
        std::is_nothrow_move_constructible_v<Key>&& std::is_nothrow_move_constructible_v<StoredValue>)
        : key(std::move(other.key)), value(std::move(other.value))
    {
        if constexpr (PointerValue)
            other.value = nullptr;
    }

    MHashMapItemT& operator=(const MHashMapItemT& other)
    {
        if (this != &other)
        {
            StoredValue copy = CopyValue(other.value);
            DeleteValue();
            key = other.key;
            value = copy;
        }
        return *this;
    }

    ~MHashMapItemT() { DeleteValue(); }

    const Key& GetKey() const noexcept { return key; }

    // The stored value (pointer kinds: the stored pointer).
    Value* GetValue() noexcept
    {
        if constexpr (PointerValue)
            return value;
        else
            return &value;
    }

    // Gives up an owned value without deleting it.
    void ForgetValue() noexcept
    {
        if constexpr (PointerValue)
            value = nullptr;
    }

    int CompareKey(const Key& theKey) const { return MHashKeyTraits<Key>::Compare(key, theKey); }

private:
    static StoredValue CopyValue(const StoredValue& value)
    {
        if constexpr (OwnsValue)
            return value != nullptr ? new Value(*value) : nullptr;
        else
            return value;
    }

    void DeleteValue() noexcept
    {
        if constexpr (OwnsValue)
        {
            Value* theValue = value;
            value = nullptr;
            delete theValue;
        }
    }

    Key key;
    StoredValue value;
};

namespace MPrivate
{
// The non-template rules of the bucket array.
struct MHashMapRules
{
    static constexpr int DefaultBucketCount = 32;
    // n above 2 rounded up to a power of two; 0, 1 and 2 stay.
    static int BucketCountFor(int n) noexcept;
};
} // namespace MPrivate

// The hash map over items of type Item (an MHashMapItemT). Owns its items,
// and with them any owned values. One thread at a time.
template <class Item>
class MHashMapBaseT
{
public:
    using Key = typename Item::Key;
    using Value = typename Item::Value;
    using Bucket = MListT<Item, MItemType::Object, 0, 4>;

    // Orders a bucket's items by key.
    struct ItemOrder
    {
        int Compare(const Item& a, const Item& b) const { return MHashKeyTraits<Key>::Compare(a.GetKey(), b.GetKey()); }
    };

    MHashMapBaseT() noexcept = default;
    MHashMapBaseT(const MHashMapBaseT& other) = default;
    MHashMapBaseT(MHashMapBaseT&& other) noexcept
        : buckets(std::move(other.buckets)), mask(std::exchange(other.mask, 0)),
          itemCount(std::exchange(other.itemCount, 0))
    {
    }
    MHashMapBaseT& operator=(const MHashMapBaseT& other) = default;
    MHashMapBaseT& operator=(MHashMapBaseT&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            buckets = std::move(other.buckets);
            mask = std::exchange(other.mask, 0);
            itemCount = std::exchange(other.itemCount, 0);
        }
        return *this;
    }
    ~MHashMapBaseT() { Clear(); }

    // Stores a copy of key with value (an owned value now belongs to the map).
    template <class V>
    void Add(const Key& key, V&& value)
    {
        CreateBuckets();
        Item item(key, std::forward<V>(value));
        Bucket& bucket = buckets[BucketOf(key)];
        bucket.InsertSorted(std::move(item), ItemOrder());
        ++itemCount;
    }

    // The stored value for key (pointer values: the stored pointer), or null.
    Value* Get(const Key& key) noexcept
    {
        if (buckets.GetCount() < 1)
            return nullptr;
        Bucket& bucket = buckets[BucketOf(key)];
        const int index = Find(bucket, key);
        return index < 0 ? nullptr : bucket[index].GetValue();
    }
    const Value* Get(const Key& key) const noexcept { return const_cast<MHashMapBaseT*>(this)->Get(key); }

    bool Exists(const Key& key) const noexcept
    {
        if (buckets.GetCount() < 1)
            return false;
        return Find(buckets[BucketOf(key)], key) >= 0;
    }

    // Removes one item with key; with keep an owned value is only given up.
    void Delete(const Key& key, bool keep = false)
    {
        CreateBuckets();
        Bucket& bucket = buckets[BucketOf(key)];
        const int index = Find(bucket, key);
        if (index < 0)
            return;
        if (keep)
            bucket[index].ForgetValue();
        bucket.Delete(index, false, true);
        --itemCount;
    }

    // Sets the bucket count for a bulk load: n above 2 rounded up to a power
    // of two, 0 for the default on the next Add. Items already stored are
    // placed again for the new count.
    void Initialize(int n)
    {
        n = MPrivate::MHashMapRules::BucketCountFor(n);
        MListT<Item, MItemType::Object, 0, 0> held;
        if (itemCount > 0)
            for (Bucket& bucket : buckets)
                for (int i = 0; i < bucket.GetCount(); ++i)
                    held.Add(std::move(bucket[i]));
        for (Bucket& bucket : buckets)
            bucket.Clear(false, true);
        itemCount = 0;
        mask = n - 1;
        if (buckets.GetCount() >= n)
            buckets.DeleteAllFrom(n, false);
        else
            buckets.AddMultiple(n - buckets.GetCount(), Bucket());
        for (int i = 0; i < held.GetCount(); ++i)
        {
            if (buckets.GetCount() < 1)
                CreateBuckets();
            const Key& key = held[i].GetKey();
            buckets[BucketOf(key)].InsertSorted(std::move(held[i]), ItemOrder());
            ++itemCount;
        }
    }

    // Removes every item and the buckets; the next Add makes them again.
    void Clear() noexcept
    {
        mask = 0;
        itemCount = 0;
        buckets.Clear(false, true);
    }

    int GetCount() const noexcept { return itemCount; }
    int GetBucketCount() const noexcept { return buckets.GetCount(); }
    // For visiting every item: bucket index 0..GetBucketCount()-1.
    const Bucket& GetBucket(int index) const noexcept { return buckets[index]; }
    Bucket& GetBucket(int index) noexcept { return buckets[index]; }

private:
    int BucketOf(const Key& key) const noexcept
    {
        return static_cast<int>(MHashKeyTraits<Key>::Hash(key) & static_cast<std::uint32_t>(mask));
    }

    static int Find(const Bucket& bucket, const Key& key) noexcept
    {
        typename Bucket::template KeyComparatorMethod<Key> byKey{bucket};
        return MAlgorithms::BinarySearch<1>(0, bucket.GetCount() - 1, byKey, key, 0);
    }

    void CreateBuckets()
    {
        if (buckets.GetCount() >= 1)
            return;
        mask = MPrivate::MHashMapRules::DefaultBucketCount - 1;
        buckets.AddMultiple(MPrivate::MHashMapRules::DefaultBucketCount, Bucket());
    }

    MListT<Bucket, MItemType::Object, 0, 0> buckets;
    int mask = 0;
    int itemCount = 0;
};

// Texts (MStringT<60>) to values of V stored by kind VK.
template <class V, MItemType::Enum VK>
class MHashMapStringT
    : public MHashMapBaseT<
          MHashMapItemT<MStaticListItemC<MStringT<60>>, typename MPrivate::MItemOfKind<V, VK>::Type, 0>>
{
};

// Keys of K stored by kind KK to values of V stored by kind VK.
template <class K, MItemType::Enum KK, class V, MItemType::Enum VK>
class MHashMapT
    : public MHashMapBaseT<
          MHashMapItemT<typename MPrivate::MItemOfKind<K, KK>::Type, typename MPrivate::MItemOfKind<V, VK>::Type, 0>>
{
};

// Texts to texts.
class MHashMapStringToString : public MHashMapStringT<MStringT<60>, MItemType::Object>
{
};

extern template class MHashMapBaseT<MHashMapItemT<MStaticListItemC<MStringT<60>>, MStaticListItemC<MStringT<60>>, 0>>;
