#include "support/realtime/MRealTimeRecorder.h"

#include "support/realtime/MAllocationTrap.h"
#include "support/realtime/MWaitProbe.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace
{
MRealTimeRecorder::Event events[MRealTimeRecorder::MaxEvents];
std::atomic<int> eventCount{0};
std::atomic<long> overflow{0};
// The recorder's own short section; it runs outside what is counted.
std::atomic_flag busy = ATOMIC_FLAG_INIT;

void Observe(char const* what) noexcept
{
    // The unwinder may allocate or lock on its own account.
    MAllocationTrap::Hold allocations;
    MWaitProbe::Hold waits;
    void* stack[MRealTimeRecorder::MaxFrames];
    int const frames = ::backtrace(stack, MRealTimeRecorder::MaxFrames);
    while (busy.test_and_set(std::memory_order_acquire))
    {
    }
    int const n = eventCount.load(std::memory_order_relaxed);
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i)
        if (events[i].what == what && events[i].frames == frames &&
            std::memcmp(events[i].stack, stack, sizeof(void*) * static_cast<std::size_t>(frames)) == 0)
            found = i;
    if (found >= 0)
        ++events[found].count;
    else if (n < MRealTimeRecorder::MaxEvents)
    {
        MRealTimeRecorder::Event& e = events[n];
        e.what = what;
        e.count = 1;
        e.frames = frames;
        std::memcpy(e.stack, stack, sizeof(void*) * static_cast<std::size_t>(frames));
        eventCount.store(n + 1, std::memory_order_release);
    }
    else
        overflow.fetch_add(1, std::memory_order_relaxed);
    busy.clear(std::memory_order_release);
}

// The function symbols of one object file, sorted by address.
struct SymbolTable
{
    struct Symbol
    {
        std::uint64_t start;
        std::uint64_t size;
        std::string name;
    };
    bool relative = true; // addresses relative to the load base (shared objects, PIE)
    std::vector<Symbol> symbols;
};

template <class T>
bool ReadAt(std::vector<char> const& bytes, std::uint64_t offset, T& out)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

SymbolTable LoadSymbols(std::string const& file)
{
    SymbolTable table;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf64_Ehdr header;
    if (!ReadAt(bytes, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return table;
    table.relative = header.e_type == ET_DYN;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (int i = 0; i < header.e_shnum; ++i)
        if (!ReadAt(bytes, header.e_shoff + static_cast<std::uint64_t>(i) * sizeof(Elf64_Shdr), sections[i]))
            return table;
    // The full table where there is one, else the dynamic one.
    for (Elf64_Word wanted : {static_cast<Elf64_Word>(SHT_SYMTAB), static_cast<Elf64_Word>(SHT_DYNSYM)})
    {
        for (Elf64_Shdr const& section : sections)
        {
            if (section.sh_type != wanted || section.sh_link >= sections.size() || section.sh_entsize == 0)
                continue;
            Elf64_Shdr const& strings = sections[section.sh_link];
            std::uint64_t const count = section.sh_size / section.sh_entsize;
            for (std::uint64_t k = 0; k < count; ++k)
            {
                Elf64_Sym symbol;
                if (!ReadAt(bytes, section.sh_offset + k * section.sh_entsize, symbol))
                    break;
                if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0 ||
                    symbol.st_name >= strings.sh_size)
                    continue;
                std::uint64_t const at = strings.sh_offset + symbol.st_name;
                if (at >= bytes.size())
                    continue;
                char const* name = bytes.data() + at;
                std::size_t const length = strnlen(name, bytes.size() - at);
                table.symbols.push_back({symbol.st_value, symbol.st_size, std::string(name, length)});
            }
        }
        if (!table.symbols.empty())
            break;
    }
    std::sort(table.symbols.begin(), table.symbols.end(),
              [](SymbolTable::Symbol const& a, SymbolTable::Symbol const& b) { return a.start < b.start; });
    return table;
}

std::string Demangle(std::string const& name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || text == nullptr)
        return name;
    std::string result(text);
    std::free(text);
    return result;
}
} // namespace

void MRealTimeRecorder::Start()
{
    // The first unwind loads the unwinder: not on a counted thread.
    void* warm[4];
    ::backtrace(warm, 4);
    eventCount.store(0, std::memory_order_relaxed);
    overflow.store(0, std::memory_order_relaxed);
    MAllocationTrap::SetObserver(&Observe);
    MWaitProbe::SetObserver(&Observe);
}

void MRealTimeRecorder::Stop()
{
    MAllocationTrap::SetObserver(nullptr);
    MWaitProbe::SetObserver(nullptr);
}

int MRealTimeRecorder::GetEventCount() noexcept
{
    return eventCount.load(std::memory_order_acquire);
}

long MRealTimeRecorder::GetOverflowCount() noexcept
{
    return overflow.load(std::memory_order_acquire);
}

MRealTimeRecorder::Event const& MRealTimeRecorder::GetEvent(int index) noexcept
{
    return events[std::clamp(index, 0, MaxEvents - 1)];
}

MRealTimeRecorder::Frame MRealTimeRecorder::Symbolize(void const* address)
{
    static std::mutex lock;
    static std::map<std::string, SymbolTable> tables;
    Frame frame;
    Dl_info info;
    if (::dladdr(address, &info) == 0)
        return frame;
    frame.file = info.dli_fname != nullptr && info.dli_fname[0] != 0 ? info.dli_fname : "/proc/self/exe";
    std::lock_guard<std::mutex> hold(lock);
    auto found = tables.find(frame.file);
    if (found == tables.end())
        found = tables.emplace(frame.file, LoadSymbols(frame.file)).first;
    SymbolTable const& table = found->second;
    // A return address lies just past its call.
    std::uint64_t const at = reinterpret_cast<std::uint64_t>(address) - 1 -
                             (table.relative ? reinterpret_cast<std::uint64_t>(info.dli_fbase) : 0);
    auto const next = std::upper_bound(table.symbols.begin(), table.symbols.end(), at,
                                       [](std::uint64_t a, SymbolTable::Symbol const& s) { return a < s.start; });
    if (next != table.symbols.begin())
    {
        SymbolTable::Symbol const& s = *std::prev(next);
        if (at < s.start + std::max<std::uint64_t>(s.size, 1))
            frame.function = Demangle(s.name);
    }
    if (frame.function.empty() && info.dli_sname != nullptr)
        frame.function = Demangle(info.dli_sname);
    return frame;
}
