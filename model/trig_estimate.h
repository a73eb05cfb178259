// Sine and cosine estimated in plain double arithmetic, several times
// cheaper than the correctly rounded ones, with a bound that says how far
// the correctly rounded doubles can be: enough to decide most floats made
// from them without knowing their last bits.
#ifndef ARBOLITH_MODEL_TRIG_ESTIMATE_H
#define ARBOLITH_MODEL_TRIG_ESTIMATE_H

namespace arbolith {

// When EstimateSinCos returns true, Sin(x) and Cos(x) lie within
// kEstimateError * |estimate| of *sin_x and *cos_x; each estimate has the
// sign of the value it stands for and is 0 or at least 2^-500 in magnitude,
// so that a product of two is 0 or a normal double.
constexpr double kEstimateError = 0x1p-47;

// False, with nothing written, for arguments outside the range the bound is
// proven for (non-finite, from 1.5 * 2^20 up, or nonzero below 2^-500 in
// magnitude) and where a result of a larger argument would be below 2^-40:
// use Sin and Cos there. Below 2^-27 the results are Sin's and Cos's own.
bool EstimateSinCos(double x, double* sin_x, double* cos_x);

}  // namespace arbolith

#endif
