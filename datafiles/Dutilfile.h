#pragma once
// Whole-file utilities of the record files and file names.
//
// Composite files (datafiles/Dwfile.h): creating one with empty logical
// files and a version record, copying a logical file, checking a header,
// finding an empty logical file, measuring the dead space that rewrites,
// edits and appends leave behind, and compacting a file when that space
// passes a threshold; a simple file of text records written out as a text
// file. Names may be logical names with an alias. The functions that
// return a bool "error flag" always return false: every failure raises the
// library's numbered exception.
//
// File names: the configuration folder, a copy by logical names, the bare
// name of a file, a text made into a file name, and the name of a data file
// after a package record.
#include "datafiles/Dnewcopy.h"
#include "datafiles/NameFileRecords.h"
#include "messages/DocTypes.h"
#include "rtl/AnsiString.h"

class WFile;

// --- composite files ---

// A new composite file of n empty logical files (16n + 8 bytes); with a
// version text, logical file 0 is then rewritten to hold it. An existing
// file is replaced after the user agrees. Any failure: message 99.
bool creat_bf(const AnsiString& name, int n, const char* ver);
// The same with the program's version text QIRVER.
bool creat_bf(const AnsiString& name, int n);
// A bare header: FileLen 0, FileCount n and n entries {0, 0}; the start of
// a compaction. Any failure: message 99.
bool creat_bfsp(const AnsiString& name, int n);
// Logical file dstN of dst becomes a copy of logical file srcN of src
// (src and dst may be one object). A failure after the checks leaves dst's
// logical file as it was and raises message 99.
bool copy_file(WFile* src, WFile* dst, int srcN, int dstN);
// count given: *count gets the FileCount stored in the file. Otherwise the
// header of n logical files is judged: when the file is shorter, message
// 619 is shown and the result is true.
bool CheckHeader(const AnsiString& name, int n, int* count);
// The first empty logical file from start on that is not skip; none: an error.
int SearchEmptyFile(WFile* f, int skip, int start);
// The dead space in whole percent of the record area: 0 only when there is
// none, at least 1 when there is any. 0 too when the file has no record
// area or cannot be read (its error is shown).
int def_unused(const AnsiString& name);
// True when the file has no dead space, false when it has some (or cannot
// be read; its error is shown).
bool bBF_Fragmented(const AnsiString& name);
// Compacts the file when its dead space is at least threshold percent: the
// live chains of every logical file, one behind another, every next field
// EmptyAdr. A live record whose next field leads outside the file is kept
// and the chain read on behind it; any other damaged chain ends the
// compaction with the reader's error and leaves the file as it was. The
// compacted copy is written as name + "$" and takes the file's place in one
// durable step (datafiles/Dnewcopy.h): under the name there is always the
// old file or the whole compacted one; when Windows refuses the step, the
// file stays and message 99 is raised. Where the file is missing and a
// whole composite file "$" lies beside it (a compaction broken off by an
// older version of the library), that copy first goes back under the
// file's name.
bool compress_bf(const AnsiString& name, int threshold);
// The simple file src of text records as the text file dst: each record's
// text and CR LF (a record too short to be a text: an empty line). dst may
// not be src. The text is written as dst + "$" and takes dst's place in
// one durable step.
bool WfSf(const AnsiString& src, const AnsiString& dst);

// The compaction's temporary file: the physical name with this appended.
inline constexpr const char* CompressSuffix = NewCopySuffix;

// --- file names ---

// The folder "CFG" beside the running program's folder, ending in a
// backslash; when it is missing, CfgFallbackFolder; when that is missing
// too, the user is told and it is returned all the same.
AnsiString GetDirCfg();
// The same for a program file.
AnsiString GetDirCfgOf(const AnsiString& programFile);
inline constexpr const char* CfgFallbackFolder = "C:\\QIR5\\CFG\\";

// Copies src to dst (logical names allowed), replacing dst; failure: message 99.
void DCopyFile(const AnsiString& src, const AnsiString& dst);
// The file name without its folder and without its last extension.
AnsiString GetClearNameFile(const AnsiString& name);
// The text with the characters of datafiles/NameFileChars.h replaced.
AnsiString CheckNameFile(const AnsiString& text);
// The name of a data file after a package record of the given type (the
// layouts of datafiles/NameFileRecords.h), cleaned by CheckNameFile and
// cut to 255 - reserve characters (none above a reserve of 255).
AnsiString DefNameFileIM(lsTypeSub type, const void* rec, int reserve);
AnsiString DefNameFileIM(const NameFileRec3& rec, int reserve);
AnsiString DefNameFileIM(const NameFileRec8& rec, int reserve);
AnsiString DefNameFileIM(const NameFileRecAny& rec, int reserve);
