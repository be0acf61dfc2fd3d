// What the software extended type costs an operation, beside the x87's
// long double on x86-64: each over a table of operands in the range the
// chart reaches (2^-30 to 2^8, both signs), so that the costs are those of
// its usual cases.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "arithmetic/soft_extended_float.h"

namespace {

using tavir::arithmetic::SoftExtendedFloat;

// The loops below rely on both operand tables holding exactly this many values: overPairs indexes
// by this constant, not by the vector's size.
constexpr int operandCount = 1024;

// The same operands every run.
const std::vector<SoftExtendedFloat>& softOperands() {
  // Built on the first call. The benchmarks call this while passing arguments to overPairs, so the
  // building falls outside the timed loop.
  static const std::vector<SoftExtendedFloat> operands = [] {
    std::vector<SoftExtendedFloat> values;
    std::uint64_t state = 21;
    for (int i = 0; i < operandCount; ++i) {
      // A linear congruential step, wrapping modulo 2^64. Its high bits vary best, so the exponent
      // and sign come from the top seven.
      state = state * 6364136223846793005 + 1442695040888963407;
      // The top six bits modulo 39 give 0 to 38, so the biased exponent runs from 16353 (2^-30) to
      // 16391 (2^8).
      const auto exponent = static_cast<std::uint16_t>(16383 - 30 + (state >> 58) % 39);
      const std::uint16_t sign = (state >> 57 & 1) != 0 ? 0x8000 : 0;
      state = state * 6364136223846793005 + 1442695040888963407;
      // Setting bit 63, the explicit integer bit, makes each value normal and non-zero, so no
      // quotient divides by zero.
      values.push_back(SoftExtendedFloat::fromWords(sign | exponent, state | std::uint64_t{1} << 63));
    }
    return values;
  }();
  return operands;
}

// Runs the operation on neighbours (0,1), (1,2) up to (1022,1023). One-operand benchmarks ignore
// the second value, which keeps the loop the same for all.
template <class Number, class Operation>
void overPairs(benchmark::State& state, const std::vector<Number>& operands, Operation operation) {
  for (auto _ : state) {
    // DoNotOptimize keeps the compiler from dropping a result nobody reads.
    for (int i = 0; i + 1 < operandCount; ++i) benchmark::DoNotOptimize(operation(operands[i], operands[i + 1]));
  }
  // 1024 operands make 1023 pairs an iteration.
  state.SetItemsProcessed(state.iterations() * (operandCount - 1));
}

void softAdd(benchmark::State& state) {
  overPairs(state, softOperands(), [](SoftExtendedFloat a, SoftExtendedFloat b) { return a + b; });
}
void softMultiply(benchmark::State& state) {
  overPairs(state, softOperands(), [](SoftExtendedFloat a, SoftExtendedFloat b) { return a * b; });
}
void softDivide(benchmark::State& state) {
  overPairs(state, softOperands(), [](SoftExtendedFloat a, SoftExtendedFloat b) { return a / b; });
}
void softSquareRootOf(benchmark::State& state) {
  overPairs(state, softOperands(), [](SoftExtendedFloat a, SoftExtendedFloat) {
    // The mask clears the sign, since a negative operand would give a NaN instead of a usual root.
    // Its cost is part of the time measured.
    return softSquareRoot(SoftExtendedFloat::fromWords(a.signAndExponent() & 0x7FFF, a.significand()));
  });
}
void softToFloat(benchmark::State& state) {
  overPairs(state, softOperands(), [](SoftExtendedFloat a, SoftExtendedFloat) { return softRoundedToFloat(a); });
}
BENCHMARK(softAdd);
BENCHMARK(softMultiply);
BENCHMARK(softDivide);
BENCHMARK(softSquareRootOf);
BENCHMARK(softToFloat);

#if defined(__x86_64__)
// The same operands as the hardware's long double.
const std::vector<long double>& hardwareOperands() {
  static const std::vector<long double> operands = [] {
    std::vector<long double> values;
    for (const SoftExtendedFloat value : softOperands()) {
      // The x87 layout in memory: 8 + 2 + 6 bytes make the 16 of a long double, as the bit cast
      // requires equal sizes.
      struct {
        std::uint64_t significand;
        std::uint16_t signAndExponent;
        std::uint16_t padding[3];
      } stored{value.significand(), value.signAndExponent(), {}};
      values.push_back(__builtin_bit_cast(long double, stored));
    }
    return values;
  }();
  return operands;
}

void hardwareAdd(benchmark::State& state) {
  overPairs(state, hardwareOperands(), [](long double a, long double b) { return a + b; });
}
void hardwareMultiply(benchmark::State& state) {
  overPairs(state, hardwareOperands(), [](long double a, long double b) { return a * b; });
}
void hardwareDivide(benchmark::State& state) {
  overPairs(state, hardwareOperands(), [](long double a, long double b) { return a / b; });
}
void hardwareSquareRootOf(benchmark::State& state) {
  overPairs(state, hardwareOperands(), [](long double a, long double) { return __builtin_sqrtl(__builtin_fabsl(a)); });
}
void hardwareToFloat(benchmark::State& state) {
  // A plain cast is enough here: every operand is below 2^9 in magnitude, far inside float's
  // range.
  overPairs(state, hardwareOperands(), [](long double a, long double) { return static_cast<float>(a); });
}
BENCHMARK(hardwareAdd);
BENCHMARK(hardwareMultiply);
BENCHMARK(hardwareDivide);
BENCHMARK(hardwareSquareRootOf);
BENCHMARK(hardwareToFloat);
#endif

}  // namespace
