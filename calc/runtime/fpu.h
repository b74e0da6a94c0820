#pragma once

namespace calc::fpu {

// Arithmetic on doubles as the calculator's floating-point unit does it: the
// exact result is rounded to a 64-bit significand, then stored as a double
// (rounded again), to nearest with ties to even both times. A result too large
// for a double raises EOverflow and is stored nowhere; one too small becomes
// subnormal or zero silently. Pure integer code: the same bits on every CPU.
double Add(double a, double b);
double Subtract(double a, double b);
double Multiply(double a, double b);
double Divide(double a, double b);  // EZeroDivide for a zero divisor

// a - b with both operands first scaled by 1e13, each step stored as a double,
// so that up to 13 decimal places cancel exactly: 1.1 - 1 gives 0.1.
double ScaledSubtract(double a, double b);

}  // namespace calc::fpu
