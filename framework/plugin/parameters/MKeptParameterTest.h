#pragma once

#include <atomic>
#include <cstdint>

// A block's test of some parameters' values (are the levels steady at unity,
// is the pan centred?) whose yes holds, unasked, for the blocks after it
// while none of those values is written. The parameters share Revision() as
// their processing change count (MParameterDoubleBase::SetProcessingRevision:
// every write of a processing value moves it on), and the owner passes its
// count of the times it set every previous value from the edited one
// (MAudioPluginBase::GetPreviousCopies), the one write of previous values
// besides the block stages' own ramps, which run only for values the answer
// makes no claim about. So the test is asked again after any such write,
// after a no, and in every block where forced (the forced full path). Audio
// thread; the counts may move on any thread.
class MKeptParameterTest
{
public:
    MKeptParameterTest() = default;
    MKeptParameterTest(MKeptParameterTest const&) = delete;
    MKeptParameterTest& operator=(MKeptParameterTest const&) = delete;

    // The count the parameters move on; it lives as long as this object.
    std::atomic<std::uint32_t>* Revision() noexcept { return &revision; }

    // test() (a bool), or the yes it gave last while neither count moved
    // since. copies is loaded before the values are, as the revision is here.
    template <class Test>
    [[gnu::always_inline]] bool Holds(std::uint32_t copies, bool forced, Test const& test)
    {
        return Answer(copies, forced, [&]() -> std::uint32_t { return test() ? 1u : 0u; }) != 0;
    }

    // The same for a test that answers with bits (what holds of which
    // values): an answer other than 0 stands while neither count moves, 0
    // is asked again.
    template <class Test>
    [[gnu::always_inline]] std::uint32_t Answer(std::uint32_t copies, bool forced, Test const& test)
    {
        std::uint32_t const now = revision.load(std::memory_order_acquire);
        if (answer != 0 && now == testedRevision && copies == testedCopies && !forced)
            return answer;
        answer = test();
        testedRevision = now;
        testedCopies = copies;
        return answer;
    }

private:
    std::atomic<std::uint32_t> revision{0};
    std::uint32_t testedRevision = 0;
    std::uint32_t testedCopies = 0;
    std::uint32_t answer = 0;
};
