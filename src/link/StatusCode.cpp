#include "link/StatusCode.h"

#include "vxi11/Result.h"

// The statuses named for the procedures are the library's own.
static_assert(kStatusNoServiceProgram == vxi11::kNoServiceProgram);
static_assert(kStatusLibraryNoAnswer == vxi11::kLibraryNoAnswer);
static_assert(kStatusLibraryHostEnded == vxi11::kLibraryHostEnded);
