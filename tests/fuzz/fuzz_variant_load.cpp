// Fuzz target: MVariant::Load over bytes as they come from host state and
// files. Loading must stay inside the bytes, raise only MException, and what
// it loaded must save and load back to an equal value.
#include "FuzzInput.h"
#include "runtime/MException.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "streams/MStreamWriter.h"
#include "data/MVariant.h"

#include <cstdint>
#include <cstdlib>

namespace
{
MVariant SavedAndLoaded(MVariant const& v)
{
    MMemoryStream saved;
    {
        MStreamWriter writer(saved, 256);
        v.Save(writer);
        writer.Flush();
    }
    MBuffer bytes = saved.GetMBufferAndDetach();
    MVariant back;
    if (back.Load(bytes, 0) != bytes.GetSize())
        std::abort();
    return back;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the input is caught.
    FuzzInput::Input exact(data, size);
    MBuffer input;
    input.Attach(exact.bytes, static_cast<long long>(size));

    long long pos = 0;
    for (int values = 0; values < 64 && pos < static_cast<long long>(size); ++values)
    {
        MVariant v;
        long long next;
        try
        {
            next = v.Load(input, pos);
        }
        catch (MException const&)
        {
            break;
        }
        if (next <= pos || next > static_cast<long long>(size))
            std::abort();
        pos = next;

        // The conversions never fail.
        (void)v.GetInt8();
        (void)v.GetInt16();
        (void)v.GetInt32();
        (void)v.GetInt64();
        (void)v.GetDouble();
        (void)v.GetString();
        if (v.GetType() == MVariant::Buffer || v.GetType() == MVariant::String)
        {
            MMemoryStream out;
            try
            {
                v.GetBuffer(out, 1, 1, 1 << 20); // bounded: compressed bytes may expand a lot
            }
            catch (MException const&)
            {
            }
        }

        // Saving normalises once (unpaired surrogates are dropped, for
        // example); from then on save and load give the same value back.
        MVariant back = SavedAndLoaded(v);
        MVariant again = SavedAndLoaded(back);
        if (again.GetType() != back.GetType() || again.Compare(back) != 0)
            std::abort();
    }
    input.Clear();
    return 0;
}
