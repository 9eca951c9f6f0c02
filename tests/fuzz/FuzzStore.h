#pragma once

// Whether a store a reader made is as long as its size says: the fuzz
// targets check every image, mask and glyph a reader leaves. Under
// AddressSanitizer the sanitizer's own shadow memory answers at once, so an
// image of the largest allowed size (a few header bytes may ask for it)
// costs no more than a small one; elsewhere (the corpus replays of the
// other trees) every byte is read.
#include <cstddef>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRIFT_FUZZ_STORE_SHADOW 1
#endif
#endif
#if !defined(DRIFT_FUZZ_STORE_SHADOW) && defined(__SANITIZE_ADDRESS__)
#define DRIFT_FUZZ_STORE_SHADOW 1
#endif

#ifdef DRIFT_FUZZ_STORE_SHADOW
#include <sanitizer/asan_interface.h>
#endif

namespace FuzzStore
{
// Aborts unless all n bytes from p may be read.
inline void CheckReadable(void const* p, std::size_t n)
{
    if (n == 0)
        return;
#ifdef DRIFT_FUZZ_STORE_SHADOW
    if (__asan_region_is_poisoned(const_cast<void*>(p), n) != nullptr)
        std::abort();
#else
    unsigned char const* bytes = static_cast<unsigned char const*>(p);
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += bytes[i];
    // The sum is used, so the reads stay.
    if (sum == 0xFFFFFFFFu && n < 4)
        std::abort();
#endif
}
} // namespace FuzzStore
