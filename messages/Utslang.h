#pragma once
// Language of the library's texts and the selection of one language out of
// a bilingual text.

// 1 Russian, 0 Ukrainian. Also the index of two-element text arrays
// (element 0 Ukrainian, element 1 Russian). The embedding program sets it.
extern int LangIF;
