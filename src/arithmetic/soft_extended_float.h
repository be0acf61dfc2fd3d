#pragma once

#include <cstdint>

namespace tavir::arithmetic {

// The x87 extended format in software, with x87's results for + - * / and
// square root in 64-bit precision mode, round to nearest: the same
// significand, exponent, sign, denormals, infinities and NaNs (x87's NaN
// propagation and its default NaN included). Implicit from float and int,
// both exact, so that a step reads the same over either form of
// ExtendedFloat; never implicitly back to a narrower type.
class SoftExtendedFloat {
 public:
  constexpr SoftExtendedFloat() = default;
  SoftExtendedFloat(float value);  // NOLINT(google-explicit-constructor): as long double converts
  SoftExtendedFloat(int value);    // NOLINT(google-explicit-constructor)

  static constexpr SoftExtendedFloat fromWords(std::uint16_t signAndExponent, std::uint64_t significand) {
    SoftExtendedFloat value;
    value.signAndExponent_ = signAndExponent;
    value.significand_ = significand;
    return value;
  }
  constexpr std::uint16_t signAndExponent() const { return signAndExponent_; }
  constexpr std::uint64_t significand() const { return significand_; }

  friend SoftExtendedFloat operator+(SoftExtendedFloat a, SoftExtendedFloat b);
  friend SoftExtendedFloat operator-(SoftExtendedFloat a, SoftExtendedFloat b);
  friend SoftExtendedFloat operator*(SoftExtendedFloat a, SoftExtendedFloat b);
  friend SoftExtendedFloat operator/(SoftExtendedFloat a, SoftExtendedFloat b);
  friend SoftExtendedFloat operator-(SoftExtendedFloat a);
  SoftExtendedFloat& operator+=(SoftExtendedFloat b) { return *this = *this + b; }
  SoftExtendedFloat& operator-=(SoftExtendedFloat b) { return *this = *this - b; }
  SoftExtendedFloat& operator*=(SoftExtendedFloat b) { return *this = *this * b; }
  SoftExtendedFloat& operator/=(SoftExtendedFloat b) { return *this = *this / b; }

  // IEEE comparisons: a NaN is unordered, -0 equals +0.
  friend bool operator==(SoftExtendedFloat a, SoftExtendedFloat b);
  friend bool operator!=(SoftExtendedFloat a, SoftExtendedFloat b) { return !(a == b); }
  friend bool operator<(SoftExtendedFloat a, SoftExtendedFloat b);
  friend bool operator>(SoftExtendedFloat a, SoftExtendedFloat b) { return b < a; }
  friend bool operator<=(SoftExtendedFloat a, SoftExtendedFloat b);
  friend bool operator>=(SoftExtendedFloat a, SoftExtendedFloat b) { return b <= a; }

 private:
  std::uint16_t signAndExponent_ = 0;
  std::uint64_t significand_ = 0;
};

SoftExtendedFloat softSquareRoot(SoftExtendedFloat value);
float softRoundedToFloat(SoftExtendedFloat value);

}  // namespace tavir::arithmetic
