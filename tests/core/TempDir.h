/*
 * Gives tests a scratch folder on disk and the means to fill it and read it back. A test builds a
 * file's bytes by chaining ByteWriter calls, stores them with writeBytes() under a path from
 * TempDir::file(), and can fetch a result with readBytes(). The TempDir object has to outlive
 * every use of those paths, since its destructor deletes the folder with its contents.
 */
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zt3test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string; on
    // failure the path stays empty.
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    // The overload with an error code reports failures without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary stream closes at the end of this statement, so the data is readable on return.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian byte building for hand-made files.
struct ByteWriter {
  std::vector<std::uint8_t> bytes;
  ByteWriter& text(const char* s) {
    while (*s) bytes.push_back(static_cast<std::uint8_t>(*s++));
    return *this;
  }
  ByteWriter& u8(unsigned v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  ByteWriter& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8); }
  // 0xCAFEBABE becomes BE BA FE CA.
  ByteWriter& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  ByteWriter& f32(float f) {
    std::uint32_t v;
    static_assert(sizeof v == sizeof f);
    __builtin_memcpy(&v, &f, 4);
    return u32(v);
  }
  ByteWriter& zeros(std::size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
};
