#pragma once
// Gives back to the system the memory of code a process ran once and does
// not run again soon: the resident pages of every read-only mapping of the
// file that holds a given address (a shared library's code and constant
// data). The kernel takes back only the pages no other process maps; a page
// used again later is read back, from the page cache or the disk, at its
// first use. Writable mappings (a library's own variables, relocated
// tables) are left alone.

#include <cstddef>

namespace ostrel {

// The bytes of the mappings advised: 0 where the address lies in no mapped
// file or the system has no such advice (MADV_PAGEOUT, Linux 5.4).
std::size_t releaseMappedFilePages(const void* address);

}  // namespace ostrel
