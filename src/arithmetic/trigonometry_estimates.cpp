/*
 * Estimates the arc tangent, sine, cosine, tangent and arc sine in double arithmetic from small
 * tables and short power series. The public functions bring the argument into a table's range, by
 * symmetry, reciprocal or complement where they fold at all. A helper then rounds it to the
 * nearest table step, runs the series on the small remainder and joins the two by an addition
 * theorem. Nothing but constants is shared, so calls are independent of one another. The step
 * rounding relies on the processor's round-to-nearest mode and on the compiler keeping the order
 * of the floating-point operations as written.
 */
#include "arithmetic/trigonometry_estimates.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace tavir::arithmetic {
namespace {

// The nearest doubles to the exact values (from mpmath).
// clang-format off
constexpr double arcTangentAtStep[] = {
    std::bit_cast<double>(0x0000000000000000ull),  // atan(0/8) = 0
    std::bit_cast<double>(0x3FBFD5BA9AAC2F6Eull),  // atan(1/8) = 0.12435499454676144
    std::bit_cast<double>(0x3FCF5B75F92C80DDull),  // atan(2/8) = 0.24497866312686414
    std::bit_cast<double>(0x3FD6F61941E4DEF1ull),  // atan(3/8) = 0.35877067027057225
    std::bit_cast<double>(0x3FDDAC670561BB4Full),  // atan(4/8) = 0.46364760900080609
    std::bit_cast<double>(0x3FE1E00BABDEFEB4ull),  // atan(5/8) = 0.55859931534356244
    std::bit_cast<double>(0x3FE4978FA3269EE1ull),  // atan(6/8) = 0.64350110879328437
    std::bit_cast<double>(0x3FE700A7C5784634ull),  // atan(7/8) = 0.71882999962162453
    std::bit_cast<double>(0x3FE921FB54442D18ull),  // atan(8/8) = 0.78539816339744828
    std::bit_cast<double>(0x3FEB034F38649C88ull),  // atan(9/8) = 0.84415398611317105
    std::bit_cast<double>(0x3FECAC7C57846F9Eull),  // atan(10/8) = 0.89605538457134393
    std::bit_cast<double>(0x3FEE24DD44C855D1ull),  // atan(11/8) = 0.94200004037946361
    std::bit_cast<double>(0x3FEF730BD281F69Bull),  // atan(12/8) = 0.98279372324732905
    std::bit_cast<double>(0x3FF04E67277A01D7ull),  // atan(13/8) = 1.0191413442663497
    std::bit_cast<double>(0x3FF0D38F2C5BA09Full),  // atan(14/8) = 1.0516502125483738
    std::bit_cast<double>(0x3FF14B1DD5F90CE1ull),  // atan(15/8) = 1.0808390005411683
    std::bit_cast<double>(0x3FF1B6E192EBBE44ull),  // atan(16/8) = 1.1071487177940904
    std::bit_cast<double>(0x3FF21862F3FADE36ull),  // atan(17/8) = 1.1309537439791604
    std::bit_cast<double>(0x3FF270EF55A53A25ull),  // atan(18/8) = 1.1525719972156676
    std::bit_cast<double>(0x3FF2C1A241D66DC3ull),  // atan(19/8) = 1.1722738811284763
    std::bit_cast<double>(0x3FF30B6D796A4DA8ull),  // atan(20/8) = 1.1902899496825317
    std::bit_cast<double>(0x3FF34F1FBB19EB09ull),  // atan(21/8) = 1.2068173702852525
    std::bit_cast<double>(0x3FF38D6A6CE13353ull),  // atan(22/8) = 1.2220253232109897
    std::bit_cast<double>(0x3FF3C6E650B38047ull),  // atan(23/8) = 1.2360594894780819
    std::bit_cast<double>(0x3FF3FC176B7A8560ull),  // atan(24/8) = 1.2490457723982544
    std::bit_cast<double>(0x3FF42D70411F9EC1ull),  // atan(25/8) = 1.2610933822524404
    std::bit_cast<double>(0x3FF45B54837351A0ull),  // atan(26/8) = 1.2722973952087173
    std::bit_cast<double>(0x3FF4861B4CFBE710ull),  // atan(27/8) = 1.2827408797442708
    std::bit_cast<double>(0x3FF4AE10FC6589A5ull),  // atan(28/8) = 1.2924966677897853
    std::bit_cast<double>(0x3FF4D378C1999A0Dull),  // atan(29/8) = 1.3016288340091962
    std::bit_cast<double>(0x3FF4F68DEA672617ull),  // atan(30/8) = 1.3101939350475555
    std::bit_cast<double>(0x3FF51784FA1544BAull),  // atan(31/8) = 1.3182420510168371
    std::bit_cast<double>(0x3FF5368C951E9CFDull),  // atan(32/8) = 1.3258176636680326
};
// Sine and cosine of j/16 radians. The table runs past pi/2, to 26/16 = 1.625, because
// cosineEstimate passes arguments a little above 1.6, and 1.6 * 16 = 25.6 rounds to step 26. That
// is why the last cosine is negative.
constexpr SineAndCosineEstimate sineAndCosineAtStep[] = {
    {std::bit_cast<double>(0x0000000000000000ull), std::bit_cast<double>(0x3FF0000000000000ull)},  // 0/16: 0, 1
    {std::bit_cast<double>(0x3FAFFAAAEEED4EDBull), std::bit_cast<double>(0x3FEFF0015549F4D3ull)},  // 1/16: 0.062459317842380201, 0.99804751070009912
    {std::bit_cast<double>(0x3FBFEAAEEE86EE36ull), std::bit_cast<double>(0x3FEFC015527D5BD3ull)},  // 2/16: 0.12467473338522769, 0.99219766722932901
    {std::bit_cast<double>(0x3FC7DC102FBAF2B5ull), std::bit_cast<double>(0x3FEF706BDF9ECE1Cull)},  // 3/16: 0.18640329676226988, 0.9824733131012553
    {std::bit_cast<double>(0x3FCFAAEED4F31577ull), std::bit_cast<double>(0x3FEF01549F7DEEA1ull)},  // 4/16: 0.24740395925452294, 0.96891242171064473
    {std::bit_cast<double>(0x3FD3AD129769D3D8ull), std::bit_cast<double>(0x3FEE733EA0193D40ull)},  // 5/16: 0.30743851458038085, 0.95156794804817224
    {std::bit_cast<double>(0x3FD7710255764214ull), std::bit_cast<double>(0x3FEDC6B7EB995912ull)},  // 6/16: 0.36627252908604757, 0.93050762191231429
    {std::bit_cast<double>(0x3FDB1D8305321617ull), std::bit_cast<double>(0x3FECFC6CFA52AD9Full)},  // 7/16: 0.42367625720393803, 0.90581368342593638
    {std::bit_cast<double>(0x3FDEAEE8744B05F0ull), std::bit_cast<double>(0x3FEC1528065B7D50ull)},  // 8/16: 0.47942553860420301, 0.87758256189037276
    {std::bit_cast<double>(0x3FE110D0C4B69C3Bull), std::bit_cast<double>(0x3FEB11D04162A4C6ull)},  // 9/16: 0.53330267353602012, 0.84592449923106794
    {std::bit_cast<double>(0x3FE2B91DEA88421Eull), std::bit_cast<double>(0x3FE9F368ED912F85ull)},  // 10/16: 0.58509727294046221, 0.81096311950521793
    {std::bit_cast<double>(0x3FE44EB381CF386Bull), std::bit_cast<double>(0x3FE8BB105A5DC900ull)},  // 11/16: 0.63460708001526933, 0.7728349461524715
    {std::bit_cast<double>(0x3FE5CFFC16BF8F0Dull), std::bit_cast<double>(0x3FE769FEC655211Full)},  // 12/16: 0.68163876002333412, 0.7316888688738209
    {std::bit_cast<double>(0x3FE73B7680DEA578ull), std::bit_cast<double>(0x3FE6018526F563DFull)},  // 13/16: 0.72600865526071257, 0.68768556222050481
    {std::bit_cast<double>(0x3FE88FB7640B8DA2ull), std::bit_cast<double>(0x3FE4830BD7D4CEB3ull)},  // 14/16: 0.76754350223602708, 0.64099685816332508
    {std::bit_cast<double>(0x3FE9CB6A9BBCE64Bull), std::bit_cast<double>(0x3FE2F011326420E4ull)},  // 15/16: 0.80608110826069301, 0.59180507509247748
    {std::bit_cast<double>(0x3FEAED548F090CEEull), std::bit_cast<double>(0x3FE14A280FB5068Cull)},  // 16/16: 0.8414709848078965, 0.54030230586813977
    {std::bit_cast<double>(0x3FEBF4536C24BB85ull), std::bit_cast<double>(0x3FDF25EC6B852FC2ull)},  // 17/16: 0.87357493516707108, 0.48668966770196331
    {std::bit_cast<double>(0x3FECDF604A1CADCEull), std::bit_cast<double>(0x3FDB9865639D0596ull)},  // 18/16: 0.90226759409909518, 0.4311765167986662
    {std::bit_cast<double>(0x3FEDAD902FA8AC87ull), std::bit_cast<double>(0x3FD7EF4842F0BCCDull)},  // 19/16: 0.92743691738486767, 0.37397963082453317
    {std::bit_cast<double>(0x3FEE5E14FE11418Cull), std::bit_cast<double>(0x3FD42E3DD88BD952ull)},  // 20/16: 0.9489846193555862, 0.31532236239526867
    {std::bit_cast<double>(0x3FEEF03E3F3D42A2ull), std::bit_cast<double>(0x3FD05906DEC537DAull)},  // 21/16: 0.96682655669618023, 0.2554337668888117
    {std::bit_cast<double>(0x3FEF6379D619369Dull), std::bit_cast<double>(0x3FC8E6F075A987D6ull)},  // 22/16: 0.98089305702315566, 0.19454770798898718
    {std::bit_cast<double>(0x3FEFB75490A83C2Cull), std::bit_cast<double>(0x3FC102EE507FF5F0ull)},  // 23/16: 0.99112919095376162, 0.13290194445282522
    {std::bit_cast<double>(0x3FEFEB7A9B2C6D8Bull), std::bit_cast<double>(0x3FB21BD54FC5F9A7ull)},  // 24/16: 0.99749498660405445, 0.070737201667702906
    {std::bit_cast<double>(0x3FEFFFB7D3F3A253ull), std::bit_cast<double>(0x3F80FD9D5C093DF5ull)},  // 25/16: 0.99996558567824889, 0.0082962316238583775
    {std::bit_cast<double>(0x3FEFF3F7FF74C9A7ull), std::bit_cast<double>(0xBFABBD1AFE4369EFull)},  // 26/16: 0.99853134053983161, -0.054177135026936322
};
// asin(j/32) and sqrt(1 - (j/32)^2).
struct ArcSineStep {
  double arcSine;
  // The cosine of the angle arcSine. Having it in the table lets the sine of a difference be
  // formed without a second square root.
  double cosine;
};
// Ends at step 23 because arguments stop at 0.7072, and 0.7072 * 32 = 22.63 rounds to 23. Raising
// that limit in arcSineEstimate would need more entries here.
constexpr ArcSineStep arcSineAtStep[] = {
    {std::bit_cast<double>(0x0000000000000000ull), std::bit_cast<double>(0x3FF0000000000000ull)},  // 0/32: 0, 1
    {std::bit_cast<double>(0x3FA000AABDE0B9C8ull), std::bit_cast<double>(0x3FEFFBFFBFF7FEC0ull)},  // 1/32: 0.031255088499495154, 0.99951159948246726
    {std::bit_cast<double>(0x3FB002ABDE953619ull), std::bit_cast<double>(0x3FEFEFFBFDFEBF1Full)},  // 2/32: 0.062540761796491387, 0.99804496391695696
    {std::bit_cast<double>(0x3FB809092913E52Eull), std::bit_cast<double>(0x3FEFDBEBA917C3F5ull)},  // 3/32: 0.093887875107516477, 0.99559577012962441
    {std::bit_cast<double>(0x3FC00ABE0C129E1Eull), std::bit_cast<double>(0x3FEFBFBF7EBC755Full)},  // 4/32: 0.1253278311680654, 0.99215674164922152
    {std::bit_cast<double>(0x3FC41510CB011423ull), std::bit_cast<double>(0x3FEF9B61D0237250ull)},  // 5/32: 0.15689287102046121, 0.98771753932994422
    {std::bit_cast<double>(0x3FC82494ED0E78FCull), std::bit_cast<double>(0x3FEF6EB62D27730Dull)},  // 6/32: 0.1886163861754041, 0.98226460284385697
    {std::bit_cast<double>(0x3FCC3A6F13AAE84Bull), std::bit_cast<double>(0x3FEF3998F1B1886Cull)},  // 7/32: 0.22053326092083333, 0.97578093724974968
    {std::bit_cast<double>(0x3FD02BE9CE0B87CDull), std::bit_cast<double>(0x3FEEFBDEB14F4EDAull)},  // 8/32: 0.25268025514207865, 0.96824583655185426
    {std::bit_cast<double>(0x3FD23F0523C5DC2Bull), std::bit_cast<double>(0x3FEEB5537B1434DAull)},  // 9/32: 0.28509644025274622, 0.9596345332990055
    {std::bit_cast<double>(0x3FD457393B90E2AAull), std::bit_cast<double>(0x3FEE65B9EDEBA38Eull)},  // 10/32: 0.31782370392788073, 0.94991775959816649
    {std::bit_cast<double>(0x3FD675441329986Eull), std::bit_cast<double>(0x3FEE0CCA12E97895ull)},  // 11/32: 0.35090734359108111, 0.93906120008229499
    {std::bit_cast<double>(0x3FD899F4EDC962D3ull), std::bit_cast<double>(0x3FEDAA2FEFAAE1D8ull)},  // 12/32: 0.38439677449563908, 0.92702481088695787
    {std::bit_cast<double>(0x3FDAC62FEC0B2A92ull), std::bit_cast<double>(0x3FED3D89BE176072ull)},  // 13/32: 0.41834638644346811, 0.91376196982584035
    {std::bit_cast<double>(0x3FDCFAF27460FE9Full), std::bit_cast<double>(0x3FECC665B0328622ull)},  // 14/32: 0.45281659474492558, 0.89921841062113494
    {std::bit_cast<double>(0x3FDF3958AECDDEF4ull), std::bit_cast<double>(0x3FEC443F1D4D22AFull)},  // 15/32: 0.48787514754029293, 0.88333087656891063
    {std::bit_cast<double>(0x3FE0C152382D7366ull), std::bit_cast<double>(0x3FEBB67AE8584CAAull)},  // 16/32: 0.52359877559829893, 0.8660254037844386
    {std::bit_cast<double>(0x3FE1EC230C714A96ull), std::bit_cast<double>(0x3FEB1C62DB2564FEull)},  // 17/32: 0.56007530622658197, 0.84721510698287239
    {std::bit_cast<double>(0x3FE31DF40FBD31CDull), std::bit_cast<double>(0x3FEA751F9447B724ull)},  // 18/32: 0.59740641664535021, 0.82679728470768454
    {std::bit_cast<double>(0x3FE457BF318FE517ull), std::bit_cast<double>(0x3FE9BFB076D236EBull)},  // 19/32: 0.63571128540130217, 0.80464957434898332
    {std::bit_cast<double>(0x3FE59AAD71CED00Full), std::bit_cast<double>(0x3FE8FAE0C15AD38Aull)},  // 20/32: 0.67513153293703165, 0.78062474979979979
    {std::bit_cast<double>(0x3FE6E825383CC40Bull), std::bit_cast<double>(0x3FE8253878AE2E09ull)},  // 21/32: 0.71583806022511121, 0.75454352922810231
    {std::bit_cast<double>(0x3FE841DEB5114BB4ull), std::bit_cast<double>(0x3FE73CE704FB7B23ull)},  // 22/32: 0.758040765426236, 0.72618437741389064
    {std::bit_cast<double>(0x3FE9AA01BABEF75Eull), std::bit_cast<double>(0x3FE63FA3F3C02962ull)},  // 23/32: 0.80200277780361851, 0.6952686081652184
};
// clang-format on

constexpr double halfPi = std::bit_cast<double>(0x3FF921FB54442D18ull);  // 1.5707963267948966
constexpr double pi = std::bit_cast<double>(0x400921FB54442D18ull);      // 3.141592653589793
constexpr double twoPi = std::bit_cast<double>(0x401921FB54442D18ull);   // 6.283185307179586
// Adding and taking away 1.5 * 2^52 rounds a non-negative double below 2^51
// to the nearest integer, whose low bits the sum's significand then holds:
// a table's step without two conversions.
constexpr double roundingShifter = 0x1.8p52;
unsigned stepOf(double shifted) { return static_cast<unsigned>(std::bit_cast<std::uint64_t>(shifted) & 0xFFu); }

// atan u for 0 <= u <= 4 (a hair beyond, from a rounded reciprocal): u =
// j/8 + ..., atan u = atan(j/8) + atan t, t = (u - j/8) / (1 + u j/8),
// |t| <= 1/16, where the series to t^15 leaves out less than 2^-68.
double arcTangentUpToFour(double u) {
  // For u = 0.7, u * 8 = 5.6 rounds to j = 6 and step = 0.75. Then t = -0.05 / 1.525 = -0.03279,
  // and 0.643501 - 0.032775 = 0.610726 = atan 0.7.
  const double shifted = u * 8 + roundingShifter;
  const unsigned j = stepOf(shifted);
  // Gives j/8 as a double directly from the rounded sum. A compiler allowed to reassociate would
  // cancel the shifter, leave step equal to u and make t zero, so this must not be built with such
  // optimizations.
  const double step = (shifted - roundingShifter) / 8;
  // The tangent of the difference of two angles. The numerator is exact, since u and a nonzero
  // step lie within a factor of 2 of each other, and the denominator is at least 1 for
  // non-negative u, so the division cannot fail.
  const double t = (u - step) / (1 + u * step);
  const double z = t * t;
  // The series' terms in pairs, so that their products need not wait on
  // one another.
  const double z2 = z * z;
  const double z4 = z2 * z2;
  // This is atan t / t - 1, without the leading 1. Leaving it out keeps the sum small, at most
  // about z/3 with z up to 1/256, so its rounding errors hardly reach the result.
  const double series = z * (((-1.0 / 3 + z * (1.0 / 5)) + z2 * (-1.0 / 7 + z * (1.0 / 9))) +
                             z4 * ((-1.0 / 11 + z * (1.0 / 13)) + z2 * (-1.0 / 15)));
  // The clamp keeps the index inside the table even for a NaN, which still reaches the result
  // through t. The small terms are added together before the table value, so the last addition
  // contributes most of the rounding error. At step 0 the table adds nothing, and a tiny u keeps
  // its relative precision.
  return arcTangentAtStep[j < 32 ? j : 32] + (t + t * series);
}

// asin v for 0 <= v <= 0.7072, w = sqrt(1 - v^2): v = j/32 + ..., asin v =
// asin(j/32) + asin t, t = v sqrt(1 - (j/32)^2) - (j/32) w (the sine of the
// difference), |t| <= 0.0222, where the series to t^9 leaves out less than
// 2^-66.
double arcSineUpToHalfRoot(double v, double w) {
  // For v = 0.3, v * 32 = 9.6 rounds to step 10. With w = 0.953939, t = 0.3 * 0.949918 - 0.3125 *
  // 0.953939 = -0.01313, and 0.317824 - 0.01313 gives asin 0.3 = 0.30469.
  const double shifted = v * 32 + roundingShifter;
  const unsigned j = stepOf(shifted);
  const ArcSineStep& step = arcSineAtStep[j < 23 ? j : 23];
  // sin(a - b) = sin a cos b - cos a sin b, where sin a = v, cos a = w and b is the table's angle.
  // The caller must pass a matching v and w: an error in w goes straight into t.
  const double t = v * step.cosine - (shifted - roundingShifter) / 32 * w;
  const double z = t * t;
  const double z2 = z * z;
  // asin t / t - 1. Unlike the arc tangent's, these coefficients are all positive.
  const double series = z * ((1.0 / 6 + z * (3.0 / 40)) + z2 * (5.0 / 112 + z * (35.0 / 1152)));
  return step.arcSine + (t + t * series);
}

}  // namespace

// Accepts any x. The arc tangent is odd, so the work is done on |x| and the sign put back at the
// end; -0 does not count as negative here and comes back as +0.
double arcTangentEstimate(double x) {
  const double u = x < 0 ? -x : x;
  // Above 4, where the table ends, atan u = pi/2 - atan(1/u), and 1/u falls below 1/4. For u = 10
  // that is 1.570796 - 0.099669 = 1.471128; for infinity, 1/u is 0 and the result is halfPi. A NaN
  // fails the comparison and passes through the reciprocal.
  const double result = u <= 4 ? arcTangentUpToFour(u) : halfPi - arcTangentUpToFour(1 / u);
  return x < 0 ? -result : result;
}

// Needs x from 0 to about 1.656, half a step past the table's end. It does no folding: a negative
// x beyond half a step, or a larger x, would be paired with the wrong entry and a t too big for
// the series.
SineAndCosineEstimate sineAndCosineEstimate(double x) {
  // x = j/16 + t, |t| <= 1/32: the sine's series to t^9 and the cosine's to
  // t^8 leave out less than 2^-70.
  const double shifted = x * 16 + roundingShifter;
  const unsigned j = stepOf(shifted);
  const SineAndCosineEstimate step = sineAndCosineAtStep[j < 26 ? j : 26];
  // Exact, as x and a nonzero step lie within a factor of 2 of each other. For x = 0.7, 11.2
  // rounds to step 11 and t = 0.7 - 0.6875 = 0.0125.
  const double t = x - (shifted - roundingShifter) / 16;
  const double z = t * t;
  const double z2 = z * z;
  const double sineOfT = t + t * (z * ((-1.0 / 6 + z * (1.0 / 120)) + z2 * (-1.0 / 5040 + z * (1.0 / 362880))));
  // cos t - 1 rather than cos t: near 1 the rounding would swallow the low digits of this small
  // number.
  const double cosineOfTLessOne = z * ((-1.0 / 2 + z * (1.0 / 24)) + z2 * (-1.0 / 720 + z * (1.0 / 40320)));
  // The addition theorems for j/16 + t, with the table value taken out so that only a small
  // correction is added to it. For x = 0.7 the sine is 0.634607 + 0.009611 = 0.644218.
  return SineAndCosineEstimate{step.sine + (step.sine * cosineOfTLessOne + step.cosine * sineOfT),
                               step.cosine + (step.cosine * cosineOfTLessOne - step.sine * sineOfT)};
}

// Folds |x| about pi or 2 pi into the range of sineAndCosineEstimate, and so serves |x| up to
// about 7.9. Beyond that, the distance from 2 pi leaves the table.
double cosineEstimate(double x) {
  const double u = x < 0 ? -x : x;
  // A little past pi/2, so that the zero of the cosine there is handled without a subtraction from
  // pi.
  if (u <= 1.6) return sineAndCosineEstimate(u).cosine;
  // Both differences are exact (the two lie within a factor of 2 of each
  // other); the constants are within 2^-52 of pi and of 2 pi.
  if (u >= 4.68) {
    // cos u = cos(2 pi - u). The limit 4.68 lies just below 3 pi/2 = 4.712, which puts that zero
    // in this branch, and r starts at 1.603, still inside the table. Past 2 pi, r is negative, and
    // the cosine being even allows its absolute value.
    const double r = twoPi - u;
    return sineAndCosineEstimate(r < 0 ? -r : r).cosine;
  }
  // cos u = -cos(pi - u). Here |r| stays below 1.542; for u = 3, r = 0.141593 and the result is
  // -0.989992.
  const double r = pi - u;
  return -sineAndCosineEstimate(r < 0 ? -r : r).cosine;
}

// Passes x on unfolded, so the range is that of sineAndCosineEstimate. Close to pi/2 the divisor
// is the small remainder of nearly equal terms, so the relative error is largest there; past pi/2
// the cosine, and with it the quotient, turns negative.
double tangentEstimate(double x) {
  const SineAndCosineEstimate both = sineAndCosineEstimate(x);
  return both.sine / both.cosine;
}

// Needs v from 0 to 1. Above 1 the square root's argument is negative and the result is a NaN;
// negative values are not folded by symmetry.
double arcSineEstimate(double v) {
  // The cosine of the angle sought, used in both branches. When v exceeds 0.7072, w is below it,
  // so swapping the two keeps the helper in its range: v = 0.8 gives w = 0.6 and 1.570796 -
  // 0.643501 = 0.927295. At v = 1, w is 0 and the result is halfPi.
  const double w = std::sqrt(1 - v * v);
  // Beyond 1/sqrt 2, asin v = pi/2 - asin w.
  return v <= 0.7072 ? arcSineUpToHalfRoot(v, w) : halfPi - arcSineUpToHalfRoot(w, v);
}

}  // namespace tavir::arithmetic
