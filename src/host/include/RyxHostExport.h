// Symbol export of the host layer (libRyxHost).
#pragma once

#if defined(RYX_HOST_BUILDING)
#define RYX_HOST_API __attribute__((visibility("default")))
#else
#define RYX_HOST_API __attribute__((visibility("default")))
#endif
