#pragma once

#include "text/MString.h"

// The one exception type of the framework: a user-readable message and a
// 16-bit code (area in the high byte, kind in the low byte). Thrown by value,
// caught by reference; copies share the texts' storage. No handler reads the
// code, it travels for the benefit of the caller.
class MException
{
public:
    // Codes: area 0 general, area 1 files and streams.
    static constexpr unsigned short General = 0;
    static constexpr unsigned short NotImplemented = 1;
    static constexpr unsigned short InvalidArgument = 2;
    static constexpr unsigned short InputOutputFailure = 256;
    static constexpr unsigned short CannotOpen = 257;
    static constexpr unsigned short NotInitialized = 258;

    explicit MException(MStringT<60> const& message, unsigned short code = General);
    MException(MStringT<60> const& otherText, MStringT<60> const& message, unsigned short code);
    MException(MException const&) = default;
    MException& operator=(MException const&) = default;
    virtual ~MException();

    MStringT<60> const& GetMessage() const noexcept { return message; }
    // A second text; every throwing site of the system leaves it empty.
    MStringT<60> const& GetOtherText() const noexcept { return otherText; }
    unsigned short GetCode() const noexcept
    {
        return static_cast<unsigned short>(static_cast<unsigned>(area) << 8 | kind);
    }

private:
    MStringT<60> otherText;
    MStringT<60> message;
    std::uint8_t kind;
    std::uint8_t area;
};

// Receives the text of an unexpected exception caught at a catch-all place.
// Reports nothing and returns; any thread.
void MFATALEXCEPTION(MStringT<60> const& text) noexcept;

// Test hook: when set, MFATALEXCEPTION passes its text to the observer
// (called on the thread that caught the exception). Default none. Returns
// the previous observer.
using MFatalExceptionObserver = void (*)(MStringT<60> const& text);
MFatalExceptionObserver MSetFatalExceptionObserver(MFatalExceptionObserver observer) noexcept;

// The catch-all convention's second half: hands "SYSTEM EXCEPTION! " and the
// qualified name of the place to MFATALEXCEPTION. Call it only from a
// catch (...) block, after MException was caught on its own.
void MReportUnexpectedException(char const* place) noexcept;

// The handlers of a catch-all place, to follow its try block:
//     try { ... } MCATCHALL("MThreadProc")
// An MException ends the operation quietly; anything else is reported.
#define MCATCHALL(place)                                                                                               \
    catch (MException const&) {}                                                                                       \
    catch (...)                                                                                                        \
    {                                                                                                                  \
        MReportUnexpectedException(place);                                                                             \
    }

// The same as a call: runs body and returns true when it ended normally,
// false when an exception ended it (which is then swallowed as above).
template <typename Body>
bool MCatchAll(char const* place, Body&& body) noexcept
{
    try
    {
        body();
        return true;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException(place);
    }
    return false;
}
