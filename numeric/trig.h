// Sine and cosine of a double, correctly rounded to nearest for every
// argument, built from integer operations and IEEE double + - * / alone, so
// that every machine and every compiler gives the same bits.
//
// Non-finite and zero arguments give exactly what x86_64 Linux gives, since
// those values reach the scene file: sin(+-0) = +-0, cos(+-0) = 1, an
// infinity gives the NaN with bits 0xfff8000000000000 for both, and a NaN
// comes back quieted with its sign and payload.
#ifndef ARBOLITH_NUMERIC_TRIG_H
#define ARBOLITH_NUMERIC_TRIG_H

namespace arbolith {

double Sin(double x);
double Cos(double x);

// Both at once: one argument reduction serves the two. s and c may not alias.
void SinCos(double x, double* s, double* c);

}  // namespace arbolith

#endif
