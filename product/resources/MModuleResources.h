#pragma once

// The module resource library, embedded at build time (the library writer,
// then the byte embedding): the built-in style joins it once the style
// system provides it. This unit's static initialiser points
// MModuleResourceBuffer and MModuleResourceBufferSize at it, so the first
// MGlobals::Initialize loads the globals' resource library from the module's
// own memory.
extern unsigned char const MModuleResourceLibraryData[];
extern int const MModuleResourceLibraryDataSize;

namespace MModuleResources
{
// Points the kernel's module resource buffer at the embedded library; what
// the static initialiser runs. Idempotent.
void Install();
} // namespace MModuleResources
