#include "platform/resident_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace ostrel {

#if defined(__linux__)
namespace {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool readOnly = false;
    std::string path;  // empty for the heap, a stack, an anonymous mapping
};

// The process's mappings, one line of /proc/self/maps each:
// "start-end perms offset dev inode [path]".
std::vector<Mapping> mappings() {
    std::vector<Mapping> all;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long start = 0, end = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx %7s %*s %*s %*s %n", &start, &end, perms, &pathAt) < 3 || end <= start)
            continue;
        Mapping m;
        m.start = static_cast<std::uintptr_t>(start);
        m.end = static_cast<std::uintptr_t>(end);
        m.readOnly = perms[0] == 'r' && perms[1] != 'w';
        if (pathAt > 0 && static_cast<std::size_t>(pathAt) < line.size()) m.path = line.substr(pathAt);
        all.push_back(std::move(m));
    }
    return all;
}

}  // namespace
#endif

std::size_t releaseMappedFilePages(const void* address) {
#if defined(__linux__)
#ifndef MADV_PAGEOUT
    constexpr int MADV_PAGEOUT = 21;
#endif
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    const std::vector<Mapping> all = mappings();
    const auto holder =
        std::find_if(all.begin(), all.end(), [at](const Mapping& m) { return m.start <= at && at < m.end; });
    // Only a file: the heap, a stack or an anonymous mapping is no code.
    if (holder == all.end() || holder->path.empty() || holder->path.front() != '/') return 0;
    std::size_t advised = 0;
    for (const Mapping& m : all) {
        if (m.path != holder->path || !m.readOnly) continue;
        if (madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_PAGEOUT) != 0) return advised;
        advised += m.end - m.start;
    }
    return advised;
#else
    (void)address;
    return 0;
#endif
}

}  // namespace ostrel
