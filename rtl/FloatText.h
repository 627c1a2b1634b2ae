#pragma once
// Floating-point numbers as texts, written and read with the process-wide
// decimal separator (rtl/FormatSettings.h).
#include "rtl/AnsiString.h"

enum TFloatFormat {
    // digits decimals after the separator (0 to 18), no separator for 0;
    // the digits are those of the value rounded to precision significant
    // digits, places beyond them are 0. A value with more than precision
    // integer digits is written in the exponent form with 2 exponent digits.
    ffFixed,
    // One digit, the separator and precision - 1 digits, "E", the
    // exponent's sign and at least digits (0 to 4) exponent digits:
    // 1,00000000000000E+20.
    ffExponent,
};

// precision: significant digits, 1 to 18. Halves are rounded away from zero
// on the value's 18 significant digits. A value that comes out as zero has no
// minus sign; not-a-number and infinities give "NAN", "INF" and "-INF".
AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits);

// Reads a number written with the decimal separator: blanks around it, an
// optional sign, digits with at most one separator (at least one digit),
// an optional exponent (E, an optional sign, digits). False for any other
// text and for a value beyond the range of a double.
bool TryStrToFloat(std::string_view text, double& value);
// The same; raises EConvertError for a text that is not such a number.
double StrToFloat(std::string_view text);

// The decimals of a number text (the part after separator, before an
// exponent) without their trailing zeros, at least keep of them left; the
// separator goes too when no decimal is left. An exponent stays as it is.
AnsiString TrimDecimalZeros(std::string_view text, char separator, int keep);
