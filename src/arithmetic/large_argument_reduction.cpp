#include "arithmetic/large_argument_reduction.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "arithmetic/exact_product.h"
#include "arithmetic/trigonometric_tables.h"

namespace tavir::arithmetic {
namespace {

namespace tables = trigonometricTables;

using Word = std::uint64_t;

const ExtendedFloat halfPiHigh = extendedFromWords(tables::halfPi[0]);
const ExtendedFloat halfPiLow = extendedFromWords(tables::halfPi[1]);

// a * b as two words, from 32-bit halves: the same on every target.
void multiplyWords(Word a, Word b, Word& high, Word& low) {
  const Word a0 = a & 0xFFFFFFFFu;
  const Word a1 = a >> 32;
  const Word b0 = b & 0xFFFFFFFFu;
  const Word b1 = b >> 32;
  const Word p00 = a0 * b0;
  const Word p01 = a0 * b1;
  const Word p10 = a1 * b0;
  const Word p11 = a1 * b1;
  const Word middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  low = (middle << 32) | (p00 & 0xFFFFFFFFu);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// Bit `index` (from 1) of 2/pi's fraction onward, the next 256 bits as four
// words, most significant first.
std::array<Word, 4> windowOfTwoOverPi(int index) {
  const int word = (index - 1) / 64;
  const int shift = (index - 1) % 64;
  std::array<Word, 4> window{};
  for (int i = 0; i < 4; ++i) {
    const Word upper = tables::twoOverPiBits[word + i];
    const Word lower = tables::twoOverPiBits[word + i + 1];
    window[i] = shift == 0 ? upper : (upper << shift) | (lower >> (64 - shift));
  }
  return window;
}

// The value of a word whose top bit has weight 2^exponent, exactly.
ExtendedFloat valueOfWord(Word word, int exponent) {
  if (word == 0) return 0;
  const int leading = std::countl_zero(word);
  return extendedFromWords(
      {static_cast<std::uint16_t>(16383 + exponent - leading), static_cast<Word>(word << leading)});
}

}  // namespace

ReducedAngle reduceLargeByHalfPi(ExtendedFloat x) {
  const ExtendedWords words = wordsOf(x);
  const bool negative = (words.signAndExponent & 0x8000u) != 0;
  // x = significand * 2^exponent, the significand an integer.
  const int exponent = static_cast<int>(words.signAndExponent & 0x7FFFu) - 16383 - 63;
  const Word significand = words.significand;

  // Bit i of 2/pi adds significand * 2^(exponent - i) to x * 2/pi: from
  // i = exponent - 1 down, a multiple of 4.
  const int first = std::max(1, exponent - 1);
  const std::array<Word, 4> window = windowOfTwoOverPi(first);
  // The product's five words, most significant first; its units bit is
  // `point` bits above its lowest.
  std::array<Word, 5> product{};
  Word carry = 0;
  for (int i = 3; i >= 0; --i) {
    Word high = 0;
    Word low = 0;
    multiplyWords(significand, window[i], high, low);
    low += carry;
    carry = high + (low < carry ? 1 : 0);
    product[i + 1] = low;
  }
  product[0] = carry;
  const int point = first + 255 - exponent;

  const auto bitAt = [&](int position) {
    return position < 320 ? (product[4 - position / 64] >> (position % 64)) & 1u : 0u;
  };
  unsigned quadrant = static_cast<unsigned>(bitAt(point) | (bitAt(point + 1) << 1));

  // The fraction, shifted up to the top of five words.
  std::array<Word, 5> fraction{};
  const int shiftWords = (320 - point) / 64;
  const int shiftBits = (320 - point) % 64;
  for (int i = 0; i < 5; ++i) {
    const int from = i + shiftWords;
    const Word upper = from < 5 ? product[from] : 0;
    const Word lower = from + 1 < 5 ? product[from + 1] : 0;
    fraction[i] = shiftBits == 0 ? upper : (upper << shiftBits) | (lower >> (64 - shiftBits));
  }
  // From a half up, the nearest multiple is the next one: the fraction is
  // then one less, negative, and its size is the complement.
  const bool aboveHalf = (fraction[0] >> 63) != 0;
  if (aboveHalf) {
    quadrant = (quadrant + 1) & 3u;
    Word borrow = 1;
    for (int i = 4; i >= 0; --i) {
      fraction[i] = ~fraction[i] + borrow;
      borrow = (borrow != 0 && fraction[i] == 0) ? 1 : 0;
    }
  }

  // The leading 128 bits of the fraction's size, as two exact values.
  int lead = 0;
  while (lead < 4 && fraction[lead] == 0) ++lead;
  const int leading = std::countl_zero(fraction[lead]);
  const auto bitsFrom = [&](int position) {  // 64 bits from bit `position` of the top
    const int word = position / 64;
    const int shift = position % 64;
    const Word upper = word < 5 ? fraction[word] : 0;
    const Word lower = word + 1 < 5 ? fraction[word + 1] : 0;
    return shift == 0 ? upper : (upper << shift) | (lower >> (64 - shift));
  };
  const int top = 64 * lead + leading;  // its weight is 2^-(top + 1)
  const ExtendedFloat fractionHigh = valueOfWord(bitsFrom(top), -(top + 1));
  const ExtendedFloat fractionLow = valueOfWord(bitsFrom(top + 64), -(top + 65));

  // Times pi/2, to about 128 bits.
  const ExtendedPair product0 = exactProduct(fractionHigh, halfPiHigh);
  const ExtendedFloat rest = product0.low + (fractionHigh * halfPiLow + fractionLow * halfPiHigh);
  ExtendedFloat reduced = product0.high + rest;
  ExtendedFloat reducedRest = (product0.high - reduced) + rest;
  if (aboveHalf != negative) {
    reduced = -reduced;
    reducedRest = -reducedRest;
  }
  if (negative) quadrant = (4u - quadrant) & 3u;
  return ReducedAngle{reduced, reducedRest, quadrant};
}

}  // namespace tavir::arithmetic
