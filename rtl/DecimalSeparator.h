#pragma once
// The process-wide decimal separator of number texts, "," as the library's
// texts write numbers. Number conversions may set it; key filters read it
// at every key.
extern char DecimalSeparator;
