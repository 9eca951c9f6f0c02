#include "fft/MSignalWindow.h"

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "runtime/MException.h"

// Every shape at even, odd and larger sizes against the tables that the
// fixture script computes with scipy and numpy.
TEST(SignalWindow, ShapesMatchTheReferenceTables)
{
    const auto lines = AudioTest::ReadNumberLines("fft/fixtures/windows.txt");
    ASSERT_EQ(27u, lines.size());
    for (const auto& line : lines)
    {
        const int type = int(line[0]);
        const int n = int(line[1]);
        ASSERT_EQ(size_t(n) + 2, line.size());
        SCOPED_TRACE(MSignalWindowType::Names[type]);
        SCOPED_TRACE(n);
        MSignalWindow<float> window;
        window.Initialize(n, MSignalWindowType::Enum(type), 0);
        ASSERT_EQ(n, window.GetSize());
        double sum = 0, squares = 0;
        for (int i = 0; i < n; ++i)
        {
            EXPECT_NEAR(line[size_t(i) + 2], window[i], 2e-7) << i;
            sum += line[size_t(i) + 2];
            squares += line[size_t(i) + 2] * line[size_t(i) + 2];
        }
        EXPECT_NEAR(sum, window.GetSum(), 1e-5);
        EXPECT_NEAR(squares, window.GetSumOfSquares(), 1e-5);
    }
}

// The complement makes windows half a frame apart sum to 1 exactly, which
// the resynthesis relies on; the second half keeps its shape.
TEST(SignalWindow, ComplementHalvesSumToOne)
{
    for (int type = 0; type < MSignalWindowType::Count; ++type)
        for (int n : {2, 16, 17, 1024})
        {
            MSignalWindow<float> plain, complemented;
            plain.Initialize(n, MSignalWindowType::Enum(type), 0);
            complemented.Initialize(n, MSignalWindowType::Enum(type), 1);
            for (int i = 0; i < n / 2; ++i)
                ASSERT_EQ(1.0f, complemented[i] + complemented[i + n / 2]) << type << " " << n << " " << i;
            for (int i = n / 2; i < n; ++i)
                ASSERT_EQ(plain[i], complemented[i]);
        }
}

// A type above the table throws only once there is a table to fill.
TEST(SignalWindow, UnknownTypeThrowsOnlyWithValues)
{
    MSignalWindow<float> window;
    EXPECT_NO_THROW(window.Initialize(0, MSignalWindowType::Enum(9), 0));
    try
    {
        window.Initialize(1, MSignalWindowType::Enum(9), 0);
        FAIL() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ("Unknown signal window type.", Text(e.GetMessage()));
    }
    EXPECT_EQ(1, window.GetSize());
}

// Actualise rebuilds for a new size or type, not for the complement flag
// alone; the Kaiser shape follows its attenuation (below 20 dB it is flat).
TEST(SignalWindow, ActualiseRebuildsOnlyForSizeOrType)
{
    MSignalWindow<float> window;
    window.Actualise(8, MSignalWindowType::Hann, 0);
    const float first = window[0];
    window.Actualise(8, MSignalWindowType::Hann, 1);
    EXPECT_EQ(first, window[0]);
    window.Actualise(8, MSignalWindowType::Blackman, 1);
    EXPECT_EQ(1.0f, window[0] + window[4]);

    window.kaiserAttenuation = 10;
    window.Initialize(8, MSignalWindowType::Kaiser, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(1.0f, window[i]);
}

TEST(SignalWindow, TypeNamesParseBack)
{
    for (int type = 0; type < MSignalWindowType::Count; ++type)
        EXPECT_EQ(type, MSignalWindowType::ParseString(MStringT<60>(MSignalWindowType::Names[type])));
    EXPECT_EQ(MSignalWindowType::Kaiser, MSignalWindowType::ParseString(MStringT<60>("kaiser")));
    EXPECT_EQ(MSignalWindowType::Hann, MSignalWindowType::ParseString(MStringT<60>("Welch")));
}
