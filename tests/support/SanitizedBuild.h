#pragma once

// DRIFT_SANITIZED_BUILD is 1 in a test program built with AddressSanitizer
// or ThreadSanitizer, else 0. Such programs leave the allocator entry points
// to the sanitizer (allocation counters stand down) and run an order of
// magnitude slower, so exhaustive sweeps that the Release suite already
// covers take a sample there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DRIFT_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DRIFT_SANITIZED_BUILD 1
#endif
#endif
#ifndef DRIFT_SANITIZED_BUILD
#define DRIFT_SANITIZED_BUILD 0
#endif

// DRIFT_THREAD_SANITIZED_BUILD is 1 in a test program built with
// ThreadSanitizer, else 0. That sanitizer defers a signal that arrives
// outside a blocking call to the thread's next call it intercepts, so a
// signal that lands just before a thread blocks is not seen until the thread
// wakes: tests of interrupted waits cannot run there.
#if defined(__SANITIZE_THREAD__)
#define DRIFT_THREAD_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DRIFT_THREAD_SANITIZED_BUILD 1
#endif
#endif
#ifndef DRIFT_THREAD_SANITIZED_BUILD
#define DRIFT_THREAD_SANITIZED_BUILD 0
#endif
