#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Every fuzz target defines LLVMFuzzerTestOneInput and fuzzSeeds(): valid
// inputs to start mutating from. The same file builds into a libFuzzer
// program (`make fuzz`) and into a randomized mutation test run by CTest.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
std::vector<std::vector<std::uint8_t>> fuzzSeeds();

// The readers take paths: a per-process scratch file holds each input.
std::string fuzzInputPath();
void writeFuzzInput(const std::uint8_t* data, std::size_t size);
