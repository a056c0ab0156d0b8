/// @file
/// Symbol export of the host layer (libRyxHost).
///
/// RyxHost_EXPORTS is defined by the build of the host library itself (CMake defines
/// `<target>_EXPORTS` for a shared library). On ELF platforms a declaration is exported
/// by the library and imported by its users alike with default visibility: a user
/// built with hidden visibility (the tour library is) must still see the host's
/// classes, their type information and their virtual tables as the host's own, so
/// both branches give default visibility there. Windows needs the two apart.
#pragma once

#if defined(_WIN32)
#if defined(RyxHost_EXPORTS)
#define RYX_HOST_API __declspec(dllexport)
#else
#define RYX_HOST_API __declspec(dllimport)
#endif
#else
/// Marks a class or function of the host layer's interface: default visibility, so that
/// users built with hidden visibility see it as the host's own.
#define RYX_HOST_API __attribute__((visibility("default")))
#endif
