#pragma once
// The process-wide number format: the decimal separator that number texts
// are made and read with. It starts as the user's locale has it; the
// library's number routines, and the field editor for a number field, set
// it to their own separator and leave it so; the key filters of edit fields
// read it.

char DecimalSeparator();
void SetDecimalSeparator(char separator);
