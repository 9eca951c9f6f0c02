#pragma once

// The byte scrambler of the kernel library. It is reached through a dispatch
// pointer like every kernel routine, so a faster build can be bound later
// without touching its callers.
//
// MArray_MCypher(bytes, count, state) transforms count bytes in place and
// advances the running state byte that the caller keeps (one per stream, so
// streams on different threads do not interfere). Applying it a second time
// with a state started from the same value restores the bytes. The key stream
// depends on the byte position alone, not on how the bytes are cut into
// blocks, so a reader may unscramble in blocks of another length than the
// writer used.
using MArray_MCypherFunction = void (*)(unsigned char* bytes, int count, unsigned char& state);

extern MArray_MCypherFunction MArray_MCypher;

// The value a scrambler state starts from.
constexpr unsigned char MCypherInitialState = 0xA5;

// The portable build that the dispatch pointer is bound to.
void MArray_MCypher_Portable(unsigned char* bytes, int count, unsigned char& state);
