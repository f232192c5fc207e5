#pragma once
// The process's memory allocator, set once at start by every program (and by the benchmarks,
// which measure the code as the program runs it).

namespace vantre {

// Keeps the memory a large document or list frees for the next one instead of handing it back to
// the system and faulting it in again page by page: a 100-item NFC-e's model (about 300 KB) read,
// dropped and read again would otherwise take fresh pages every time. The limits are the ones the
// C library reaches by itself after its first large free (32 MB served from the heap, 64 MB kept
// free at its top); outside glibc it does nothing.
void AjustaAlocadorDoProcesso();

}  // namespace vantre
