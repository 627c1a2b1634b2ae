#pragma once
// The number of GDI objects this process holds now: a test counts before
// and after work that must leave none behind.
int GdiObjectCount();
