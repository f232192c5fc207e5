// libFuzzer entry of the image reader (built with -DVANTRE_FUZZ=ON and clang).
#include "devices/tests/BmpFuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return vantre::test::FuzzBmp(data, size); }
