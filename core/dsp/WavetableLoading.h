#pragma once
#include <memory>
#include <string>

class Wavetable;

// Reads a .wtrs file and brings it into the state the editor works on
// (full waves in their block layout). Returns null and sets `error` to the
// editor's message when the file cannot be used. A file that ends before
// its last wave loads with silence in its place; `missingWaves`, when given,
// receives how many waves that is (shortWavetableWarning words it).
std::unique_ptr<Wavetable> loadWavetableFile(const std::string& path, std::string& error, int* missingWaves = nullptr);
