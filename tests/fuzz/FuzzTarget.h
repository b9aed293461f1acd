#pragma once

#include <cstddef>
#include <cstdint>

// The one entry point each fuzz target defines: libFuzzer calls it with its
// inputs, the corpus replay with every file of the target's corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
