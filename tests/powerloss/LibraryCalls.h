#pragma once
// The calls on the library's files that the proofs of tests/powerloss run
// (a power loss at every point, a failed write at every write), each on a
// small fixture of its own, and how the next user reads the files back.
#include "TempFolder.h"

#include "rtl/AnsiString.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// How a file is read back.
enum class Form { Composite, Simple, Bytes };

struct Watched {
    AnsiString Name; // in the test's folder
    Form As;
};

// Told where each call of a case has returned.
class Marks {
public:
    virtual ~Marks() = default;
    virtual void Returned() = 0;
};

class WFile;

// The composite file most calls work on.
inline constexpr const char* DataFile = "d.qir";

// Lays it: six logical files (the version record, three records, two, none,
// one, and one record over several sectors, which puts what comes behind
// it at places that cross sector boundaries).
void LayComposite(const TempFolder& dir);

// The addresses of logical file n's records, in chain order.
std::vector<unsigned long> Addresses(WFile& file, unsigned long n);

struct LibraryCase {
    const char* What;
    std::vector<Watched> Files;
    std::function<void(const TempFolder&)> Lay;         // the files before
    std::function<void(const TempFolder&, Marks&)> Run; // marks each call's return
    // For calls on DataFile opened for reading and writing: the calls
    // themselves, which Run makes between the opening and the closing.
    std::function<void(const TempFolder&, WFile&, Marks&)> Call = nullptr;
};

inline void PrintTo(const LibraryCase& c, std::ostream* os) { *os << c.What; }

// A case's description as a test name: its letters and digits.
std::string TestNameOf(const char* what);
inline std::string CaseName(const testing::TestParamInfo<LibraryCase>& info) { return TestNameOf(info.param.What); }

// Per logical file its Len and its records (kind and data), each chain to
// its end record.
AnsiString ReadComposite(WFile& file);

// The whole block of a change that ends the file (one an opening may
// carry out), from its first byte to the file's end; empty when the file
// ends with none.
AnsiString BlockAtTheEnd(const AnsiString& name);

// Every watched file of the folder as its next user finds it (a composite
// file through a read-only opening when readOnly); a file that cannot be
// read says why, with its message number.
AnsiString Observe(const TempFolder& dir, const std::vector<Watched>& files, bool readOnly);

// Each call on a composite file of six logical files (one of them a record
// over several sectors), on a simple file, and each whole-file writer.
std::vector<LibraryCase> LibraryCases();
