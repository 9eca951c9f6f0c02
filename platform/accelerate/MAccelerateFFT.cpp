#include "MAccelerate.h"

#include <fftw3.h>

#include <mutex>
#include <new>

// The packed real FFT on FFTW. A set-up serves every size up to its own
// with a real-to-complex and a complex-to-real plan each, which all set-ups
// of the process share (counted: the last set-up that uses a size destroys
// its plans), and two work arrays of its own that the plans run on through
// FFTW's new-array interface (the arrays come from FFTW's allocator, so
// their alignment is the one the plans were made for). A transform gathers
// the caller's split complex data into the real array, runs the plan and
// scatters the half spectrum back in the packed layout (and the other way
// round for the inverse). FFTW's planner is not reentrant, so making and
// destroying plans is serialised; running a plan is not, on any arrays.
namespace
{
std::mutex& PlannerLock()
{
    static std::mutex lock;
    return lock;
}

constexpr vDSP_Length MaxLog2 = 30;

// The FFTW entry points of one precision.
struct SinglePrecision
{
    using Real = float;
    using Complex = fftwf_complex;
    using Plan = fftwf_plan;
    static void* Malloc(size_t bytes) { return fftwf_malloc(bytes); }
    static void Free(void* p) { fftwf_free(p); }
    static Plan Forward(int n, Real* in, Complex* out)
    {
        return fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    static Plan Inverse(int n, Complex* in, Real* out)
    {
        return fftwf_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    static void RunForward(Plan plan, Real* in, Complex* out) { fftwf_execute_dft_r2c(plan, in, out); }
    static void RunInverse(Plan plan, Complex* in, Real* out) { fftwf_execute_dft_c2r(plan, in, out); }
    static void Destroy(Plan plan) { fftwf_destroy_plan(plan); }
};

struct DoublePrecision
{
    using Real = double;
    using Complex = fftw_complex;
    using Plan = fftw_plan;
    static void* Malloc(size_t bytes) { return fftw_malloc(bytes); }
    static void Free(void* p) { fftw_free(p); }
    static Plan Forward(int n, Real* in, Complex* out)
    {
        return fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    static Plan Inverse(int n, Complex* in, Real* out)
    {
        return fftw_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    static void RunForward(Plan plan, Real* in, Complex* out) { fftw_execute_dft_r2c(plan, in, out); }
    static void RunInverse(Plan plan, Complex* in, Real* out) { fftw_execute_dft_c2r(plan, in, out); }
    static void Destroy(Plan plan) { fftw_destroy_plan(plan); }
};

// The plans of one precision that the set-ups share, by log2 of the size,
// with the number of set-ups using each size. Under the planner lock.
template <class P>
struct SharedPlans
{
    typename P::Plan forward[MaxLog2 + 1] = {};
    typename P::Plan inverse[MaxLog2 + 1] = {};
    int users[MaxLog2 + 1] = {};

    static SharedPlans& Get()
    {
        static SharedPlans plans;
        return plans;
    }

    // The plans of size 2^m for one more set-up (made on its arrays when
    // no set-up has them); false when FFTW makes none.
    bool Acquire(vDSP_Length m, typename P::Real* real, typename P::Complex* spectrum)
    {
        if (users[m] == 0)
        {
            forward[m] = P::Forward(1 << m, real, spectrum);
            inverse[m] = P::Inverse(1 << m, spectrum, real);
            if (forward[m] == nullptr || inverse[m] == nullptr)
            {
                Drop(m);
                return false;
            }
        }
        ++users[m];
        return true;
    }

    void Release(vDSP_Length m)
    {
        if (users[m] > 0 && --users[m] == 0)
            Drop(m);
    }

    void Drop(vDSP_Length m)
    {
        if (forward[m] != nullptr)
            P::Destroy(forward[m]);
        if (inverse[m] != nullptr)
            P::Destroy(inverse[m]);
        forward[m] = nullptr;
        inverse[m] = nullptr;
    }
};

template <class P>
struct Setup
{
    using Real = typename P::Real;
    vDSP_Length log2n = 0;
    Real* real = nullptr;                    // 2^log2n values
    typename P::Complex* spectrum = nullptr; // 2^(log2n-1) + 1 values
    vDSP_Length planned = 0;                 // the shared plans of sizes 2^1 .. 2^planned are this set-up's too

    // Under the planner lock.
    void Release()
    {
        SharedPlans<P>& plans = SharedPlans<P>::Get();
        for (vDSP_Length m = 1; m <= planned; ++m)
            plans.Release(m);
        planned = 0;
        P::Free(real);
        P::Free(spectrum);
    }
};

template <class P, class S>
S* Create(vDSP_Length log2n, FFTRadix radix)
{
    if (radix != kFFTRadix2 || log2n < 1 || log2n > MaxLog2)
        return nullptr;
    auto* setup = new (std::nothrow) S();
    if (setup == nullptr)
        return nullptr;
    setup->log2n = log2n;
    std::lock_guard<std::mutex> guard(PlannerLock());
    const size_t n = size_t(1) << log2n;
    setup->real = static_cast<typename P::Real*>(P::Malloc(n * sizeof(typename P::Real)));
    setup->spectrum = static_cast<typename P::Complex*>(P::Malloc((n / 2 + 1) * sizeof(typename P::Complex)));
    bool ok = setup->real != nullptr && setup->spectrum != nullptr;
    SharedPlans<P>& plans = SharedPlans<P>::Get();
    for (vDSP_Length m = 1; ok && m <= log2n; ++m)
    {
        ok = plans.Acquire(m, setup->real, setup->spectrum);
        if (ok)
            setup->planned = m;
    }
    if (!ok)
    {
        setup->Release();
        delete setup;
        return nullptr;
    }
    return setup;
}

template <class P, class S>
void Destroy(S* setup)
{
    if (setup == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(PlannerLock());
        setup->Release();
    }
    delete setup;
}

template <class P, class Split>
void Transform(Setup<P>* setup, const Split* c, vDSP_Stride stride, vDSP_Length log2n, FFTDirection direction)
{
    using Real = typename P::Real;
    if (setup == nullptr || c == nullptr || log2n < 1 || log2n > setup->log2n)
        return;
    const vDSP_Stride half = vDSP_Stride(1) << (log2n - 1);
    Real* re = c->realp;
    Real* im = c->imagp;
    Real* x = setup->real;
    typename P::Complex* X = setup->spectrum;
    if (direction == kFFTDirection_Forward)
    {
        for (vDSP_Stride i = 0; i < half; ++i)
        {
            x[2 * i] = re[i * stride];
            x[2 * i + 1] = im[i * stride];
        }
        P::RunForward(SharedPlans<P>::Get().forward[log2n], x, X);
        re[0] = Real(2) * X[0][0];
        im[0] = Real(2) * X[half][0];
        for (vDSP_Stride k = 1; k < half; ++k)
        {
            re[k * stride] = Real(2) * X[k][0];
            im[k * stride] = Real(2) * X[k][1];
        }
        return;
    }
    if (direction != kFFTDirection_Inverse)
        return;
    X[0][0] = re[0];
    X[0][1] = Real(0);
    X[half][0] = im[0];
    X[half][1] = Real(0);
    for (vDSP_Stride k = 1; k < half; ++k)
    {
        X[k][0] = re[k * stride];
        X[k][1] = im[k * stride];
    }
    P::RunInverse(SharedPlans<P>::Get().inverse[log2n], X, x);
    for (vDSP_Stride i = 0; i < half; ++i)
    {
        re[i * stride] = x[2 * i];
        im[i * stride] = x[2 * i + 1];
    }
}
} // namespace

struct OpaqueFFTSetup : Setup<SinglePrecision>
{
};
struct OpaqueFFTSetupD : Setup<DoublePrecision>
{
};

extern "C"
{
    FFTSetup vDSP_create_fftsetup(vDSP_Length log2n, FFTRadix radix)
    {
        return Create<SinglePrecision, OpaqueFFTSetup>(log2n, radix);
    }

    FFTSetupD vDSP_create_fftsetupD(vDSP_Length log2n, FFTRadix radix)
    {
        return Create<DoublePrecision, OpaqueFFTSetupD>(log2n, radix);
    }

    void vDSP_destroy_fftsetup(FFTSetup setup)
    {
        Destroy<SinglePrecision, OpaqueFFTSetup>(setup);
    }

    void vDSP_destroy_fftsetupD(FFTSetupD setup)
    {
        Destroy<DoublePrecision, OpaqueFFTSetupD>(setup);
    }

    void vDSP_fft_zrip(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                       FFTDirection direction)
    {
        Transform<SinglePrecision>(setup, C, IC, log2n, direction);
    }

    void vDSP_fft_zripD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                        FFTDirection direction)
    {
        Transform<DoublePrecision>(setup, C, IC, log2n, direction);
    }
}
