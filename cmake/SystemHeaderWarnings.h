// Included before everything else in every C++ source (see CMakeLists.txt).
// GCC 12 reports -Wrestrict inside the standard library's string copy
// (bits/char_traits.h) once it is inlined into a concatenation such as
// "F" + IntToStr(n); the copy cannot overlap, and the report escapes the
// system-header exemption because it is inlined into our code. The switch
// holds for the lines of <string> alone, so our own calls still warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include <string>
#pragma GCC diagnostic pop
