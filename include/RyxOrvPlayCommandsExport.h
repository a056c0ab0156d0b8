/// @file
/// Symbol export of the tour library: the controller class and the marker function.
#pragma once

#define RYX_ORV_API __attribute__((visibility("default")))
