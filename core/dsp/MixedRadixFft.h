#pragma once
#include <cstdint>
#include <vector>

// The complex transform of one length N = 2^a 3^b 5^c, the engine under
// the transforms of any length in FourierTransform.h:
//   X[k] = sum_t x[t] e^(-2 pi i k t / N), unnormalised,
// on split arrays (real parts, imaginary parts), in place. The radix-2, 3,
// 4 and 5 stages run in two orders: decimation in time takes the input in
// scrambled (digit-reversed) order and gives the spectrum in natural order;
// decimation in frequency takes natural order and gives the spectrum
// scrambled. A convolution runs one after the other and never permutes.
//
// Building an engine allocates its tables; running it allocates nothing,
// keeps no state and may happen on several threads at once. Products and
// sums are rounded one by one, as in fft(): a vector of any width gives the
// same results as the scalar loop.
template <class T>
class MixedRadixFft {
 public:
  // Whether the engine takes this length (N >= 1 with no prime factor above 5).
  static bool supports(int n);

  // n must be supported; any other length gives the engine of one point,
  // which leaves the data alone.
  explicit MixedRadixFft(int n);

  int size() const { return n_; }

  // Position i of the scrambled order holds the element of natural index
  // scrambled()[i].
  const std::uint16_t* scrambled() const { return scrambled_.data(); }

  // Decimation in time: scrambled input, spectrum in natural order.
  void fromScrambled(T* re, T* im) const;
  // Decimation in frequency: natural input, spectrum in scrambled order.
  void toScrambled(T* re, T* im) const;

 private:
  struct Stage {
    int radix;
    int span;      // the length of the transforms it combines, 1 for the first
    int twiddles;  // offset of its twiddles: (radix - 1) rows of span values
  };
  int n_;
  std::vector<Stage> stages_;  // in the order of decimation in time
  std::vector<T> twiddleRe_, twiddleIm_;
  std::vector<std::uint16_t> scrambled_;
};

extern template class MixedRadixFft<float>;
extern template class MixedRadixFft<double>;
