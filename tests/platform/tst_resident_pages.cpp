// Pages of a mapped file given back to the system: the read-only mappings
// of the file holding an address lose their resident pages, the writable
// ones and everything else keep theirs, and the pages read back on use hold
// the same bytes.

#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "platform/resident_pages.h"

using namespace ostrel;

namespace {

// The resident kilobytes of the mapping that starts at `start`
// (/proc/self/smaps), -1 when there is none.
long residentKb(const void* start) {
    std::ifstream smaps("/proc/self/smaps");
    const std::string prefix = [&] {
        char text[32];
        std::snprintf(text, sizeof text, "%lx-", reinterpret_cast<unsigned long>(start));
        return std::string(text);
    }();
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        if (line.rfind(prefix, 0) == 0) inside = true;
        else if (inside && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
    }
    return -1;
}

}  // namespace

class TestResidentPages : public QObject {
    Q_OBJECT
private slots:
    void readOnlyMappingsOfTheFileAreGivenBack() {
        // A file of the build folder (a disk, as a library's is): a file
        // in memory (tmpfs) could only go to swap.
        QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/resident-XXXXXX"));
        QVERIFY(dir.isValid());
        const long page = sysconf(_SC_PAGESIZE);
        const std::size_t size = static_cast<std::size_t>(page) * 64;
        QFile file(dir.filePath("mapped"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes(static_cast<int>(2 * size), '\0');
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
        QVERIFY(file.write(bytes) == bytes.size());
        QVERIFY(file.flush());
        ::fsync(file.handle());

        // Two read-only mappings of the file's two halves, as a library's
        // code and constants, and a writable private one, as its variables.
        auto* code = static_cast<char*>(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.handle(), 0));
        auto* constants =
            static_cast<char*>(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.handle(), static_cast<off_t>(size)));
        auto* variables = static_cast<char*>(
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, file.handle(), static_cast<off_t>(size)));
        QVERIFY(code != MAP_FAILED && constants != MAP_FAILED && variables != MAP_FAILED);
        volatile long sum = 0;  // every page read
        for (std::size_t i = 0; i < size; i += static_cast<std::size_t>(page)) sum = sum + code[i] + constants[i];
        for (std::size_t i = 0; i < size; i += static_cast<std::size_t>(page)) variables[i] = 1;
        const long full = static_cast<long>(size / 1024);
        QCOMPARE(residentKb(code), full);
        QCOMPARE(residentKb(variables), full);

        const std::size_t advised = releaseMappedFilePages(code + 100);
        if (advised == 0) QSKIP("this kernel does not take pages back on advice (MADV_PAGEOUT)");
        QCOMPARE(advised, 2 * size);
        QVERIFY2(residentKb(code) < full / 4, qPrintable(QString::number(residentKb(code))));
        QVERIFY2(residentKb(constants) < full / 4, qPrintable(QString::number(residentKb(constants))));
        QCOMPARE(residentKb(variables), full);  // written pages stay
        // What is read again is what the file holds.
        QVERIFY(std::memcmp(code, bytes.constData(), size) == 0);
        QVERIFY(std::memcmp(constants, bytes.constData() + size, size) == 0);
        for (std::size_t i = 0; i < size; i += static_cast<std::size_t>(page)) QCOMPARE(variables[i], char(1));

        ::munmap(code, size);
        ::munmap(constants, size);
        ::munmap(variables, size);
    }

    // An address in no file (the heap, the stack) gives nothing back.
    void anAddressInNoFileIsLeftAlone() {
        int onStack = 0;
        QCOMPARE(releaseMappedFilePages(&onStack), std::size_t(0));
        auto heap = std::make_unique<char[]>(1 << 20);
        QCOMPARE(releaseMappedFilePages(heap.get()), std::size_t(0));
        QCOMPARE(releaseMappedFilePages(nullptr), std::size_t(0));
    }
};

QTEST_MAIN(TestResidentPages)
#include "tst_resident_pages.moc"
