#pragma once
// Forwarders that stand in for the functions of a C library the program calls, so that the
// program does not name the library to the dynamic loader (no DT_NEEDED entry, no undefined
// symbol of it): the library, and whatever it needs in turn, is mapped and bound the first time
// one of its functions is called instead of before main.
//
// A source file serving one library says which with TOVIFAX_LAZY_LIBRARY, then defines every
// function of it the project calls with TOVIFAX_LAZY_BIND, after including the library's own
// header. Each function is given by its parameter list alone, as (type, name) pairs: the
// definition's parameters and the call's arguments are both made from it, so no argument can be
// swapped or dropped, and a C function defined with another signature than the one its header
// declares is a compile error, so the two cannot drift apart either.
#include "LazyLibrary.h"

#include <QString>
#include <QStringList>

// Every forwarder has C linkage (the library's own name) and hidden visibility: it is never
// exported from Linkwork or a program, so a call made by another library (Qt's image plugins call
// libtiff) binds to the real library, never to these.
#define TOVIFAX_LAZY_EXTERN extern "C" __attribute__((visibility("hidden")))

// A parameter's type as written, also a function pointer's ("void (*)(void*)"), which a
// declaration could not put before the name as it stands.
template <typename T>
using LazyParameter = T;

// The library of this source file, opened on its first use from its soname (the name the linker
// would have recorded); never destroyed, so a forwarder called for the first time while static
// objects are being destroyed at exit still finds it. usable() says whether the library can be
// had, opening it if need be; its callers ask before their first call into the library, so that a
// library that cannot be loaded fails what needs it (and is reported once, see
// LazyLibrary::SetMissingReport) instead of ending the program.
#define TOVIFAX_LAZY_LIBRARY(soname, usable)                                                          \
    namespace {                                                                                       \
    LazyLibrary& LazyBoundLibrary()                                                                   \
    {                                                                                                 \
        static LazyLibrary* const library = new LazyLibrary(QStringList{QStringLiteral(soname)});     \
        return *library;                                                                              \
    }                                                                                                 \
    }                                                                                                 \
    bool usable()                                                                                     \
    {                                                                                                 \
        static const bool opened = [] {                                                               \
            if (LazyBoundLibrary().Open())                                                            \
                return true;                                                                          \
            LazyLibrary::ReportMissing(QStringLiteral(soname), LazyBoundLibrary().ErrorString());     \
            return false;                                                                             \
        }();                                                                                          \
        return opened;                                                                                \
    }

// The parameters and the arguments made from one list of (type, name) pairs (at most twelve).
#define TOVIFAX_LAZY_PARAMETER(pair) TOVIFAX_LAZY_PARAMETER_ pair
#define TOVIFAX_LAZY_PARAMETER_(type, name) LazyParameter<type> name
#define TOVIFAX_LAZY_ARGUMENT(pair) TOVIFAX_LAZY_ARGUMENT_ pair
#define TOVIFAX_LAZY_ARGUMENT_(type, name) name
#define TOVIFAX_LAZY_COUNT(...) TOVIFAX_LAZY_COUNT_(__VA_ARGS__, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define TOVIFAX_LAZY_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, n, ...) n
#define TOVIFAX_LAZY_JOIN(a, b) TOVIFAX_LAZY_JOIN_(a, b)
#define TOVIFAX_LAZY_JOIN_(a, b) a##b
#define TOVIFAX_LAZY_EACH(m, ...) TOVIFAX_LAZY_JOIN(TOVIFAX_LAZY_EACH_, TOVIFAX_LAZY_COUNT(__VA_ARGS__))(m, __VA_ARGS__)
#define TOVIFAX_LAZY_EACH_1(m, a) m(a)
#define TOVIFAX_LAZY_EACH_2(m, a, ...) m(a), TOVIFAX_LAZY_EACH_1(m, __VA_ARGS__)
#define TOVIFAX_LAZY_EACH_3(m, a, ...) m(a), TOVIFAX_LAZY_EACH_2(m, __VA_ARGS__)
#define TOVIFAX_LAZY_EACH_4(m, a, ...) m(a), TOVIFAX_LAZY_EACH_3(m, __VA_ARGS__)
#define TOVIFAX_LAZY_EACH_5(m, a, ...) m(a), TOVIFAX_LAZY_EACH_4(m, __VA_ARGS__)
#define TOVIFAX_LAZY_EACH_6(m, a, ...) m(a), TOVIFAX_LAZY_EACH_5(m, __VA_ARGS__)
#define TOVIFAX_LAZY_EACH_7(m, a, ...) m(a), TOVIFAX_LAZY_EACH_6(m, __VA_ARGS__)
#define TOVIFAX_LAZY_EACH_8(m, a, ...) m(a), TOVIFAX_LAZY_EACH_7(m, __VA_ARGS__)
#define TOVIFAX_LAZY_EACH_9(m, a, ...) m(a), TOVIFAX_LAZY_EACH_8(m, __VA_ARGS__)
#define TOVIFAX_LAZY_EACH_10(m, a, ...) m(a), TOVIFAX_LAZY_EACH_9(m, __VA_ARGS__)
#define TOVIFAX_LAZY_EACH_11(m, a, ...) m(a), TOVIFAX_LAZY_EACH_10(m, __VA_ARGS__)
#define TOVIFAX_LAZY_EACH_12(m, a, ...) m(a), TOVIFAX_LAZY_EACH_11(m, __VA_ARGS__)

// The library's function `name`, with the (type, name) pairs of its parameters: looked up once, on
// its first call (a thread-safe local static), then called with the arguments as they came. A
// caller reaches it only once usable() said yes; should the library lack the function, the program
// ends with a message naming both and the loader's reason (a library of another version than the
// one built against, which nothing could run on).
#define TOVIFAX_LAZY_BIND(ret, name, ...)                                                              \
    TOVIFAX_LAZY_EXTERN ret name(TOVIFAX_LAZY_EACH(TOVIFAX_LAZY_PARAMETER, __VA_ARGS__))               \
    {                                                                                                 \
        static const auto real = reinterpret_cast<decltype(&name)>(LazyBoundLibrary().Require(#name)); \
        return real(TOVIFAX_LAZY_EACH(TOVIFAX_LAZY_ARGUMENT, __VA_ARGS__));                           \
    }

// The same for a function without parameters.
#define TOVIFAX_LAZY_BIND_VOID(ret, name)                                                              \
    TOVIFAX_LAZY_EXTERN ret name(void)                                                                 \
    {                                                                                                 \
        static const auto real = reinterpret_cast<decltype(&name)>(LazyBoundLibrary().Require(#name)); \
        return real();                                                                                \
    }
