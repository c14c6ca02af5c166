#pragma once
// Forwarders that stand in for the functions of a C library the program calls, so that the
// program does not name the library to the dynamic loader (no DT_NEEDED entry, no undefined
// symbol of it): the library, and whatever it needs in turn, is mapped and bound the first time
// one of its functions is called instead of before main.
//
// A source file serving one library says which with TOVIFAX_LAZY_LIBRARY, then defines every
// function of it the project calls with TOVIFAX_LAZY_BIND, after including the library's own
// header: the definition repeats the header's signature, and a C function defined with another
// signature than the one declared is a compile error, so the two cannot drift apart.
#include "LazyLibrary.h"

#include <QStringList>

// Every forwarder has C linkage (the library's own name) and hidden visibility: it is never
// exported from Linkwork or a program, so a call made by another library (Qt's image plugins call
// libjpeg and libtiff) binds to the real library, never to these.
#define TOVIFAX_LAZY_EXTERN extern "C" __attribute__((visibility("hidden")))

// The library of this source file, opened on its first use from its soname (the name the linker
// would have recorded). Never destroyed: a forwarder called for the first time while static
// objects are being destroyed at exit still finds it.
#define TOVIFAX_LAZY_LIBRARY(soname)                                                                  \
    namespace {                                                                                       \
    LazyLibrary& LazyBoundLibrary()                                                                   \
    {                                                                                                 \
        static LazyLibrary* const library = new LazyLibrary(QStringList{QStringLiteral(soname)});     \
        return *library;                                                                              \
    }                                                                                                 \
    }

// The function `name` of this file's library: looked up once, on its first call (a thread-safe
// local static), then called with the arguments as they came. A library that cannot be opened or
// lacks the function ends the program with a message naming both and the loader's reason, as a
// missing library ended it at the start before; the program cannot work without them.
#define TOVIFAX_LAZY_BIND(ret, name, params, args)                                                    \
    TOVIFAX_LAZY_EXTERN ret name params                                                               \
    {                                                                                                 \
        static const auto real = reinterpret_cast<decltype(&name)>(LazyBoundLibrary().Require(#name)); \
        return real args;                                                                             \
    }
