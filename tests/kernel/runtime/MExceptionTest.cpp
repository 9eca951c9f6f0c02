/*
 * Exercises exception values, the fatal-exception observer and the catch-all wrappers. The fixture
 * installs RecordText as observer, so a text given to MFATALEXCEPTION, or built by a catch-all,
 * lands in SeenTexts, where the test compares it. The TEST_F cases start from an empty list, while
 * the plain TEST cases do not look at it. The observer outlives a single test, so code that
 * replaces it has to put the earlier one back.
 */
#include "runtime/MException.h"

#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> SeenTexts;

void RecordText(MStringT<60> const& text)
{
    SeenTexts.push_back(Text(text));
}

// Installs the recording observer for one test and takes it away after.
class FatalHook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SeenTexts.clear();
        // Installing returns the observer that was there before; keeping it lets TearDown restore
        // that one rather than assume there was none.
        previous = MSetFatalExceptionObserver(&RecordText);
    }
    void TearDown() override { MSetFatalExceptionObserver(previous); }

    MFatalExceptionObserver previous = nullptr;
};

} // namespace

// The area counts in steps of 256: CannotOpen is 257, which is area 1 and kind 1, while
// InvalidArgument is 2, area 0 and kind 2.
TEST(Exception, CodeIsAreaHighByteAndKindLowByte)
{
    struct
    {
        unsigned short code;
        unsigned short expected;
    } const cases[] = {
        {MException::General, 0},         {MException::NotImplemented, 1},
        {MException::InvalidArgument, 2}, {MException::InputOutputFailure, 256},
        {MException::CannotOpen, 257},    {MException::NotInitialized, 258},
    };
    for (auto const& c : cases)
    {
        EXPECT_EQ(c.code, c.expected);
        EXPECT_EQ(MException("x", c.code).GetCode(), c.expected);
    }
}

TEST(Exception, MessageConstructorLeavesOtherTextEmptyAndCodeZero)
{
    MException const e("File stream is not initialized.");
    EXPECT_EQ(Text(e.GetMessage()), "File stream is not initialized.");
    EXPECT_TRUE(e.GetOtherText().IsEmpty());
    EXPECT_EQ(e.GetCode(), 0);
}

TEST(Exception, FullConstructorTakesOtherTextFirst)
{
    MException const e("other", "message", MException::CannotOpen);
    EXPECT_EQ(Text(e.GetOtherText()), "other");
    EXPECT_EQ(Text(e.GetMessage()), "message");
    EXPECT_EQ(e.GetCode(), 257);
}

TEST(Exception, ThrownByValueCaughtByReferenceSharesLongMessage)
{
    std::string const bytes = Repeat('m', 80);
    MStringT<60> message(bytes.c_str());
    message.PrepareToModify(); // a heap block of its own
    ASSERT_EQ(message.GetState(), MStringBase::StateHeap);
    try
    {
        throw MException(message, MException::InputOutputFailure);
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), Repeat('m', 80));
        // Equal pointers show that the exception shares the heap block instead of copying the 80
        // characters.
        EXPECT_EQ(e.GetMessage().GetUnits(), message.GetUnits());
        // A lower bound, because the language may make further copies of the thrown object and
        // each could hold a reference.
        EXPECT_GE(message.GetHeapReferenceCount(), 2);
        EXPECT_EQ(e.GetCode(), 256);
    }
    // The exception object dies when the handler ends, so its reference must be gone by now.
    EXPECT_EQ(message.GetHeapReferenceCount(), 1);
}

TEST_F(FatalHook, FatalExceptionReturnsAndOnlyTheObserverSeesTheText)
{
    MFATALEXCEPTION("anything");
    // An empty text still counts as a report, hence two entries below.
    MFATALEXCEPTION(MStringT<60>());
    ASSERT_EQ(SeenTexts.size(), 2u);
    EXPECT_EQ(SeenTexts[0], "anything");
    EXPECT_EQ(SeenTexts[1], "");
}

TEST(Exception, FatalExceptionWithoutObserverDoesNothing)
{
    MFatalExceptionObserver const previous = MSetFatalExceptionObserver(nullptr);
    MFATALEXCEPTION("no one listens");
    MSetFatalExceptionObserver(previous);
    SUCCEED();
}

namespace
{

int CatchAllPlace(int kind)
{
    // Declared outside the try block so that its value survives the throw: 1 means the body was
    // left early, 2 that it ran to its end. Kind 0 throws nothing and gives 2.
    int reached = 0;
    try
    {
        reached = 1;
        if (kind == 1)
            throw MException("quiet");
        if (kind == 2)
            throw std::runtime_error("not ours");
        if (kind == 3)
            throw 42;
        reached = 2;
    }
    MCATCHALL("MThreadProc")
    return reached;
}

} // namespace

TEST_F(FatalHook, CatchAllEndsQuietlyOnMException)
{
    EXPECT_EQ(CatchAllPlace(1), 1);
    EXPECT_TRUE(SeenTexts.empty());
}

TEST_F(FatalHook, CatchAllReportsAnyOtherExceptionWithThePlace)
{
    EXPECT_EQ(CatchAllPlace(2), 1);
    EXPECT_EQ(CatchAllPlace(3), 1);
    EXPECT_EQ(CatchAllPlace(0), 2);
    // Three calls give two entries: the normal end adds none, and the int is reported just like
    // the std::exception.
    ASSERT_EQ(SeenTexts.size(), 2u);
    EXPECT_EQ(SeenTexts[0], "SYSTEM EXCEPTION! MThreadProc");
    EXPECT_EQ(SeenTexts[1], "SYSTEM EXCEPTION! MThreadProc");
}

TEST_F(FatalHook, CatchAllCallReturnsWhetherTheBodyEndedNormally)
{
    EXPECT_TRUE(MCatchAll("MModule::Initialize", [] {}));
    EXPECT_FALSE(MCatchAll("MModule::Initialize", [] { throw MException("quiet"); }));
    EXPECT_FALSE(MCatchAll("MModule::Initialize", [] { throw std::logic_error("loud"); }));
    // A long place name goes to the heap and is still reported whole.
    std::string const place = "MAudioPluginInterface::SomeRatherLongEntryPointName::Inner";
    EXPECT_FALSE(MCatchAll(place.c_str(), [] { throw 1.5; }));
    ASSERT_EQ(SeenTexts.size(), 2u);
    EXPECT_EQ(SeenTexts[0], "SYSTEM EXCEPTION! MModule::Initialize");
    EXPECT_EQ(SeenTexts[1], Joined("SYSTEM EXCEPTION! ", place));
}
