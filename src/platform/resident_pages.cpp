#include "platform/resident_pages.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace ostrel {

namespace {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string perms;
    std::string path;
};

// One line of /proc/self/maps: "start-end perms offset dev inode [path]".
bool parseMapping(const std::string& line, Mapping& m) {
    std::istringstream in(line);
    std::string range, offset, device, inode;
    m.path.clear();
    if (!(in >> range >> m.perms >> offset >> device >> inode)) return false;
    const std::size_t dash = range.find('-');
    if (dash == std::string::npos) return false;
    try {
        m.start = static_cast<std::uintptr_t>(std::stoull(range.substr(0, dash), nullptr, 16));
        m.end = static_cast<std::uintptr_t>(std::stoull(range.substr(dash + 1), nullptr, 16));
    } catch (...) {
        return false;
    }
    std::getline(in >> std::ws, m.path);
    return m.end > m.start;
}

}  // namespace

std::size_t releaseMappedFilePages(const void* address) {
#if defined(__linux__)
#ifndef MADV_PAGEOUT
    constexpr int MADV_PAGEOUT = 21;
#endif
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string path;
    {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        Mapping m;
        while (std::getline(maps, line))
            if (parseMapping(line, m) && m.start <= at && at < m.end) {
                path = m.path;
                break;
            }
    }
    // Only a file: the heap, a stack or an anonymous mapping is no code.
    if (path.empty() || path.front() != '/') return 0;
    std::size_t advised = 0;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    Mapping m;
    while (std::getline(maps, line)) {
        if (!parseMapping(line, m) || m.path != path || m.perms.size() < 2 || m.perms[0] != 'r' || m.perms[1] == 'w')
            continue;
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
