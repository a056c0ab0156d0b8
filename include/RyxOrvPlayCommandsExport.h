/// @file
/// Symbol export of the tour library: the controller class and the marker function.
#pragma once

/// Marks the tour library's interface as exported: default visibility, the library
/// being built with hidden visibility.
#define RYX_ORV_API __attribute__((visibility("default")))
