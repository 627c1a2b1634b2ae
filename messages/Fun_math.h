#pragma once
// Rounding, the decimals of quantities and prices, and number texts with
// "," as decimal separator (DFloatToStrPT: "."). The text forms set the
// process-wide decimal separator (rtl/FormatSettings.h) to their own
// separator and leave it so; other code that converts numbers relies on it.
//
// Decimal counts: n gives |n| decimals; a negative n also cuts trailing
// zeros of the decimals, and the separator when none is left. Counts above
// 18 are taken as 18. A value that rounds to zero is written without a
// minus sign ("0,00"). A value with more than 15 integer digits is written
// as 1,23456789012346E+20; a zero cut leaves its exponent alone.
#include "rtl/AnsiString.h"

class TCanvas;

// Rounding kinds of SpecRoundRes.
enum ETypeRndKolRs {
    rkr_None = 0,
    rkr_Kol = 1, // the decimals of a quantity from its multiplier (SpecRound)
    rkr_Dec = 2, // a given number of decimals
    rkr_End,
};

// x rounded to |n| decimals: halves away from zero, and a value less than
// 1e-10 (in its own units) below a half is rounded up too; from 10 decimals
// on, less than a tenth of the last decimal's unit.
double round(double x, int n);

// The decimals of a quantity x whose total is k * x, at least minDec where
// the total allows; x is rounded to them.
int SpecRound(double& x, double k, double minDec);
// kind rkr_Kol: SpecRound of |x| with at least 4 decimals (nothing for
// k < MinRound); rkr_Dec: x rounded to n decimals; other kinds: nothing.
void SpecRoundRes(double& x, double k, ETypeRndKolRs kind, int n);
// The price rounded so that its total k * price moves by at most 0.01;
// returns its decimals after trailing zeros are cut (-1: none).
int SpecRoundCen(double& price, double k);
// As SpecRoundCen with |k|, but at least 2 decimals.
int DefRoundCen(double& price, double k);

AnsiString DFloatToStr(double x, int n);
AnsiString DFloatToStrPT(double x, int n);
// Empty for |x| < MinRound (the separator is left alone then).
AnsiString PDFloatToStr(double x, int n);
// WADelimRus for |x| <= MinRound.
AnsiString DDFloatToStr(double x, int n);
// WADelimRus when x rounds to zero; a negative n cuts trailing zeros but
// leaves at least keep decimals.
AnsiString MFloatToStr(double x, int n, int keep);

// Fitted to maxLen characters, the separator not counted: decimals are
// dropped (rounding) until it fits; when the integer part alone fills maxLen
// the text has no decimals (and may be longer: it is never cut). A negative
// n cuts trailing zeros as well; n >= 0 keeps its zeros.
AnsiString DFloatToStr(double x, int n, int maxLen);
// WADelimRus for |x| < MinRound, else the fitted DFloatToStr.
AnsiString DDFloatToStr(double x, int n, int maxLen);
// With more than maxLen characters (the separator counted), decimals are
// dropped until the digits number maxLen, trailing zeros cut; an integer part
// longer than maxLen leaves no decimals.
AnsiString NumericCat(double x, int n, int maxLen);

// Right-aligned to a pixel width on the canvas by up to 21 leading blanks
// (no blanks without a canvas).
AnsiString DFloatToStr(double x, int n, int width, TCanvas* canvas);
AnsiString MFloatToStr(double x, int n, int width, TCanvas* canvas, int keep);

// width 0: the decimal text of value. Otherwise the digits in radix (2 to
// 36, small letters above 9; any other radix is taken as 10): radix 10 with
// "-" for a negative value, the others of the value as an unsigned 32-bit
// number; padded on the left with fill to width characters, however wide.
// A text longer than width is not cut.
AnsiString DIntToStr(int value, int width, char fill, int radix);

// The leading whitespace, an optional sign and the decimal digits up to the
// first other character; 0 without digits, values beyond 32 bits clamped.
int DStrToInt(const AnsiString& text);
// 0 for an empty text and for "-"; otherwise a number with ",": raises
// EConvertError for any other text (a point as separator, letters).
double DStrToFloat(const AnsiString& text);
