#pragma once
// The rows of two writers on one composite record file, both opened shared
// (access 2), that the two-writer proofs play with writer A's changes to
// the disk refused one at a time (LibraryTwoWritersTest.cpp), and under the
// power-loss journal (LibraryFaultPowerLossTest.cpp).
#include <ostream>
#include <vector>

struct TwoWriters {
    const char* What;
    const char* Steps;        // "A step; B step; ...", each as WriterSteps takes it
    bool CutFailsToo = false; // the first cut after A's failed change fails too
    bool BElsewhere = false;  // B in a process of its own
};

inline void PrintTo(const TwoWriters& row, std::ostream* os) { *os << row.What; }

const std::vector<TwoWriters>& TwoWriterRows();
