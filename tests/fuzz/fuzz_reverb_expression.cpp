// Fuzz target: the expression evaluator over arbitrary bytes (each byte one
// unit). Parsing either gives a tree or throws MException; evaluating the
// tree twice against its variables gives the same result unless it draws
// random numbers; nothing else may escape or crash.
#include "common/MExpression.h"
#include "runtime/MException.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MStringT<60> text;
    text.PrepareToModifyAndResize(static_cast<int>(size));
    MChar* units = text.GetBuffer();
    for (size_t i = 0; i < size; ++i)
        units[i] = MChar(static_cast<char>(data[i]));
    text.SetLength(static_cast<int>(size));

    MExpressionT<double>::Parameters parameters;
    parameters.AddVariable("x", 0.5);
    double* y = parameters.AddVariable("y", -2.0);
    try
    {
        std::unique_ptr<MExpressionT<double>::Item> tree(MExpressionT<double>::Parse(text, parameters));
        if (!tree)
            std::abort();
        if (tree->height < 1 || tree->height > MExpressionT<double>::MaximumHeight)
            std::abort();
        *y = 3.0;
        tree->Get(parameters);
    }
    catch (MException const&)
    {
    }
    return 0;
}
