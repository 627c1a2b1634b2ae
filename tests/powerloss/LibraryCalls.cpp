/*
 * Builds the table of library calls that the power-loss tests run, and reads the files back as
 * their next user would. Each case has a fixture that lays its files and a runner that marks each
 * call's return. OnOpenData, OnData and FromSource wrap a call so the composite file is opened
 * before it and closed after it; they also keep the bare call as Call, so a test that opens the
 * file itself can run the same steps. Observe walks the watched files and picks a reader by Form,
 * turning a raised Exception into a line with its message number. ReadSimple appends a record to
 * the file it reads, so it changes what is on disk.
 */
#include "LibraryCalls.h"

#include "Scopes.h"

#include "../support/RecordFileWriter.h"
#include "datafiles/Dcfg.h"
#include "datafiles/Dutilfile.h"
#include "datafiles/Dwfile.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <cctype>

// Keeps only letters and digits, so "we_Insert at the front" becomes "weInsertatthefront"; a
// description with none of them gives an empty name. The cast to unsigned char keeps isalnum
// defined for bytes above 127.
std::string TestNameOf(const char* what)
{
    std::string name;
    for (const char* p = what; *p; ++p)
        if (isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

namespace {

AnsiString Num(uint64_t n) { return UIntToStr(n); }

// A composite file as its next user reads it.
AnsiString ReadComposite(const AnsiString& name, bool readOnly)
{
    // readOnly picks the two-argument constructor; otherwise the file opens with the constructor's
    // default mode.
    auto file = readOnly ? std::make_unique<WFile>(name, true) : std::make_unique<WFile>(name);
    // This unqualified call resolves to the public ReadComposite(WFile&), not to this overload,
    // because the argument is a WFile.
    const AnsiString text = ReadComposite(*file);
    file->WClose();
    return text;
}

// A simple file's records, and proof that one more record can be appended.
AnsiString ReadSimple(const AnsiString& name)
{
    // A lambda because the records are read twice: once as the answer, and once more after the
    // probe append.
    auto records = [&name] {
        AnsiString text;
        WFile file(name, zfm_Read);
        WRec rec;
        while (file.WRead(&rec))
            text += " " + IntToStr(rec.kind) + "/" + AnsiString(rec.data, rec.len);
        return text;
    };
    const AnsiString text = records();
    {
        // The probe appends one record, and the check below expects the earlier text plus exactly
        // " 0/appended". Any other trailing text, or a changed earlier record, is reported as a
        // failure without stopping the reading.
        WFile file(name, zfm_Append);
        WRec rec;
        file.WWrite(Filled(rec, "appended"));
        file.WClose();
    }
    const AnsiString again = records();
    if (again != text + " 0/appended")
        ADD_FAILURE() << name << ": an append after the loss reads" << again;
    // Returns the reading from before the probe, so the observed text does not include the
    // appended record even though the file now holds it.
    return text;
}

} // namespace

AnsiString ReadComposite(WFile& file)
{
    // A long record goes by its length and checksum, so that a difference
    // shows in a line.
    auto shown = [](const WRec& rec) {
        // Records of up to 32 bytes are shown whole; the 1300-byte record of logical file 5 shows
        // as "(1300 bytes, " followed by its CRC in eight hex digits and ")".
        return rec.len <= 32 ? AnsiString(rec.data, rec.len)
                             : "(" + Num(rec.len) + " bytes, " + IntToHex(Crc32Of(rec.data, rec.len), 8) + ")";
    };
    AnsiString text;
    WRec rec;
    for (uint32_t n = 0; n < file.FileCount; ++n) {
        // The value WOpen_file returns for logical file n is printed as its Len before that file's
        // records are listed.
        text += "[" + Num(n) + "] Len " + Num(file.WOpen_file(n)) + ":";
        while (file.WRead(&rec))
            text += " " + IntToStr(rec.kind) + "/" + shown(rec);
        text += "\n";
    }
    return text;
}

AnsiString BlockAtTheEnd(const AnsiString& name)
{
    const AnsiString bytes = ReadBytes(name);
    const std::optional<FoundChange> found =
        FindPendingChange(bytes.size(), [&bytes](uint64_t at, char* data, size_t count) {
            if (at + count > bytes.size())
                return false;
            bytes.copy(data, count, size_t(at));
            return true;
        });
    // With no pending change found, the result is an empty string rather than part of the file.
    return found ? bytes.substr(size_t(found->BlockStart)) : AnsiString();
}

// Every watched file of the folder as its next user finds it; a file that
// cannot be read says why.
AnsiString Observe(const TempFolder& dir, const std::vector<Watched>& files, bool readOnly)
{
    AnsiString text;
    for (const Watched& w : files) {
        const AnsiString name = dir / w.Name;
        text += w.Name + "\n";
        // A watched file that is absent is reported as missing, without any attempt to open it.
        if (!FileExists(name)) {
            text += "missing\n";
            continue;
        }
        try {
            // Bytes-form files get a trailing newline, so each file's section in the text ends on
            // a line of its own.
            text += w.As == Form::Composite ? ReadComposite(name, readOnly)
                    : w.As == Form::Simple  ? ReadSimple(name)
                                            : ReadBytes(name) + "\n";
        } catch (const Exception& e) {
            // HelpContext carries the message number, so two failures with the same wording but
            // different numbers still read differently.
            text += "unreadable: " + IntToStr(e.HelpContext) + " " + e.Message + "\n";
        }
    }
    return text;
}

void LayComposite(const TempFolder& dir)
{
    // Six logical files, and logical file 3 is never given records, so it starts empty; the cases
    // on empty logical files rely on this.
    RecordFileWriter w(6);
    w.LogicalFile(0, {"5-3.10.3"});
    w.LogicalFile(1, {"one", "two", "three"});
    w.LogicalFile(2, {"alpha", "beta"});
    w.LogicalFile(4, {"keep"});
    // 1300 bytes cannot fit in one sector, so this record and anything laid behind it cross sector
    // boundaries.
    w.LogicalFile(5, {AnsiString(1300, 'w')});
    w.WriteTo(dir / DataFile);
}

std::vector<unsigned long> Addresses(WFile& file, unsigned long n)
{
    std::vector<unsigned long> adr;
    // Opening the logical file positions the reading at its first record; file.Adr after each read
    // is that record's address. For logical file 1 of the fixture this yields three addresses, and
    // index 1 is the record "two".
    file.WOpen_file(n);
    WRec rec;
    while (file.WRead(&rec))
        adr.push_back(file.Adr);
    return adr;
}

namespace {

// --- the cases ---

const char* const Data = DataFile;

// Calls on the composite file opened for them, then its closing.
LibraryCase OnOpenData(const char* what, std::function<void(const TempFolder&)> lay,
                       std::function<void(const TempFolder&, WFile&, Marks&)> calls)
{
    // Only d.qir is watched, as a composite file. Run opens it, makes the calls and closes it;
    // Call keeps the calls alone so a test can open and close the file itself.
    return {what, {{Data, Form::Composite}}, std::move(lay),
            [calls](const TempFolder& dir, Marks& marks) {
                WFile file(dir / Data);
                calls(dir, file, marks);
                file.WClose();
            },
            calls};
}

// One call on the composite file opened for it, then its closing.
LibraryCase OnData(const char* what, std::function<void(WFile&)> call)
{
    // Returned is marked once per call, after the call returns; a call that raises marks nothing.
    return OnOpenData(what, LayComposite, [call](const TempFolder&, WFile& file, Marks& marks) {
        call(file);
        marks.Returned();
    });
}

// The same with a second composite file, src.qir, to copy from.
LibraryCase FromSource(const char* what, std::function<void(WFile& src, WFile& file)> call)
{
    return OnOpenData(
        what,
        [](const TempFolder& dir) {
            LayComposite(dir);
            RecordFileWriter w(2);
            w.LogicalFile(1, {"from", "elsewhere"});
            w.WriteTo(dir / "src.qir");
        },
        [call](const TempFolder& dir, WFile& file, Marks& marks) {
            // The source file is opened with the same second argument that ReadComposite uses for
            // a read-only opening.
            WFile src(dir / "src.qir", true);
            call(src, file);
            marks.Returned();
        });
}

} // namespace

std::vector<LibraryCase> LibraryCases()
{
    std::vector<LibraryCase> cases = {
        OnData("the commit of a rewritten logical file",
               [](WFile& f) {
                   // Rewrites logical file 1 with three records, one of them of the deleted kind,
                   // then closes it with true so the rewrite is committed.
                   f.WCreat_file(1);
                   f.WWrite(char(0), 3, "new");
                   f.WWrite(char(RecDeleted), 1, "@");
                   f.WWrite(AnsiString("text"));
                   f.WClose_file(1, true);
               }),
        OnData("we_Delete", [](WFile& f) { f.WEditFile(we_Delete, 1, Addresses(f, 1)[1], 0, nullptr); }),
        OnData("we_Delete of a logical file's only record",
               [](WFile& f) { f.WEditFile(we_Delete, 4, Addresses(f, 4)[0], 0, nullptr); }),
        OnData("we_Replace",
               [](WFile& f) {
                   WRec rec;
                   const unsigned long adr = Addresses(f, 1)[1];
                   // A replace is given the address of the record after the replaced one, read
                   // with ReadNextAdr.
                   f.WEditFile(we_Replace, 1, adr, f.ReadNextAdr(adr), Filled(rec, "two, longer"));
               }),
        OnData("we_Insert at the front",
               [](WFile& f) {
                   WRec rec;
                   // Inserting at the front passes EmptyAdr as the previous address and the
                   // logical file's current start as the next one.
                   f.WEditFile(we_Insert, 2, EmptyAdr, f.LogTable[2].Start, Filled(rec, "first"));
               }),
        OnData("we_Insert into an empty logical file",
               [](WFile& f) {
                   WRec rec;
                   f.WEditFile(we_Insert, 3, EmptyAdr, f.LogTable[3].Start, Filled(rec, "only"));
               }),
        OnData("we_Update",
               [](WFile& f) {
                   WRec rec;
                   f.WEditFile(we_Update, 2, Addresses(f, 2)[0], 0, Filled(rec, "ALPHA"));
               }),
        OnData("we_Update of a record over several sectors",
               [](WFile& f) {
                   WRec rec;
                   // The new data is 1300 bytes, the same length as the old, so the record is
                   // updated in place across its sectors.
                   f.WEditFile(we_Update, 5, Addresses(f, 5)[0], 0, Filled(rec, AnsiString(1300, 'W')));
               }),
        OnData("we_UpdateOrReplace with another length",
               [](WFile& f) {
                   WRec rec;
                   f.WEditFile(we_UpdateOrReplace, 2, Addresses(f, 2)[1], 0, Filled(rec, "beta, longer"));
               }),
        OnData("a group of three",
               [](WFile& f) {
                   WRec rec;
                   const unsigned long adr = Addresses(f, 1)[0];
                   const unsigned long next = f.ReadNextAdr(adr);
                   // The three group calls pass the same adr and next, each with its own data.
                   f.WEditFile(we_GroupFirst, 1, adr, next, Filled(rec, "g1"));
                   f.WEditFile(we_GroupNext, 1, adr, next, Filled(rec, "g2"));
                   f.WEditFile(we_GroupLast, 1, adr, next, Filled(rec, "g3"));
               }),
        OnData("InsRec into an empty logical file",
               [](WFile& f) {
                   WRec rec;
                   f.InsRec(3, 0, Filled(rec, "inserted"));
               }),
        OnData("InsRec behind a record",
               [](WFile& f) {
                   WRec rec;
                   f.InsRec(1, Addresses(f, 1)[0], Filled(rec, "inserted"));
               }),
        OnData("MovRec", [](WFile& f) { f.MovRec(1, 0, Addresses(f, 1)[2]); }),
        OnData("MoveChain",
               [](WFile& f) {
                   const std::vector<unsigned long> adr = Addresses(f, 1);
                   f.MoveChain(1, 0, adr[0], adr[1], adr[2]);
               }),
        OnData("ReChain",
               [](WFile& f) {
                   WRec rec;
                   const std::vector<unsigned long> adr = Addresses(f, 1);
                   f.ReChain(1, adr[0], adr[1], adr[2], Filled(rec, "ONE"));
               }),
        OnData("WAppendRecToLogFile",
               [](WFile& f) {
                   WRec rec;
                   f.WAppendRecToLogFile(2, Filled(rec, "gamma"));
               }),
        OnData("WAppendRecToLogFile to an empty logical file",
               [](WFile& f) {
                   WRec rec;
                   f.WAppendRecToLogFile(3, Filled(rec, "gamma"));
               }),
        OnData("WClear_file", [](WFile& f) { f.WClear_file(1); }),
        OnData("copy_file within a file", [](WFile& f) { copy_file(&f, &f, 1, 3); }),
        OnData("copy_file of an empty logical file", [](WFile& f) { copy_file(&f, &f, 3, 2); }),
    };
    // Three calls, each followed by its own Returned, so a test sees three returns from one
    // opening.
    cases.push_back(OnOpenData("several edits while the file is open", LayComposite,
                               [](const TempFolder&, WFile& f, Marks& marks) {
                                   WRec rec;
                                   f.WEditFile(we_Delete, 1, Addresses(f, 1)[0], 0, nullptr);
                                   marks.Returned();
                                   f.InsRec(3, 0, Filled(rec, "x"));
                                   marks.Returned();
                                   f.WAppendRecToLogFile(2, Filled(rec, "y"));
                                   marks.Returned();
                               }));
    cases.push_back(FromSource("WAddAllRecsFrom", [](WFile& src, WFile& file) {
        file.WAddAllRecsFrom(&src, 1, 2, nullptr, nullptr);
    }));
    cases.push_back(OnOpenData(
        "WAppendGroup",
        [](const TempFolder& dir) {
            LayComposite(dir);
            RecordFileWriter w;
            w.Live("s1");
            w.Live("s2");
            w.End();
            w.WriteTo(dir / "group.qir");
        },
        [](const TempFolder& dir, WFile& file, Marks& marks) {
            file.WAppendGroup(4, dir / "group.qir");
            marks.Returned();
        }));
    // A simple file with its own Run and no Call, so it is left out of the tests that need Call.
    cases.push_back({"WWriteAppend to a simple file",
                     {{"s.qir", Form::Simple}},
                     [](const TempFolder& dir) {
                         RecordFileWriter w;
                         w.Live("first");
                         // Laid as 700 bytes so the appended record follows one that spans
                         // sectors.
                         w.Live(AnsiString(700, 'l')); // a record over more than one sector
                         w.End();
                         w.WriteTo(dir / "s.qir");
                     },
                     [](const TempFolder& dir, Marks& marks) {
                         WFile file(dir / "s.qir", zfm_ReadWrite);
                         WRec rec;
                         file.WWriteAppend(Filled(rec, AnsiString(900, 'n')));
                         marks.Returned();
                         file.WClose();
                     }});
    // The fixture first replaces a record in logical file 1, so there is something for compress_bf
    // to lay out anew; the result is compared as raw bytes.
    cases.push_back({"compress_bf",
                     {{Data, Form::Bytes}}, // the same records, laid out anew
                     [](const TempFolder& dir) {
                         LayComposite(dir);
                         WFile file(dir / Data);
                         WRec rec;
                         const unsigned long adr = Addresses(file, 1)[1];
                         file.WEditFile(we_Replace, 1, adr, file.ReadNextAdr(adr), Filled(rec, "TWO"));
                         file.WClose();
                     },
                     [](const TempFolder& dir, Marks& marks) {
                         compress_bf(dir / Data, 1);
                         marks.Returned();
                     }});
    cases.push_back(FromSource("copy_file between files", [](WFile& src, WFile& file) { copy_file(&src, &file, 1, 4); }));
    cases.push_back({"WfSf onto an existing text file",
                     {{"t.txt", Form::Bytes}},
                     [](const TempFolder& dir) {
                         {
                             // The inner scope ends the writer before the text file is laid, so
                             // t.qir is closed by the time WfSf reads it.
                             WFile w(dir / "t.qir", zfm_Create);
                             w.WWrite(AnsiString("line one"));
                             w.WWrite(AnsiString("line two"));
                         }
                         WriteBytes(dir / "t.txt", "the old text\r\n");
                     },
                     [](const TempFolder& dir, Marks& marks) {
                         WfSf(dir / "t.qir", dir / "t.txt");
                         marks.Returned();
                     }});
    cases.push_back({"WriteCfg",
                     {{"cfg.qir", Form::Bytes}},
                     [](const TempFolder& dir) { WriteBytes(dir / "cfg.qir", AnsiString(1600, 'c')); },
                     [](const TempFolder& dir, Marks& marks) {
                         // The CfgScope object lives until after WriteCfg returns, so the changed
                         // Cfg.Texts[2] is in effect during the write.
                         CfgScope keep;
                         Cfg.Texts[2] = "D:\\QIR5\\";
                         WriteCfg(dir / "cfg.qir");
                         marks.Returned();
                     }});
    cases.push_back({"DCopyFile onto an existing file",
                     {{"b.txt", Form::Bytes}},
                     [](const TempFolder& dir) {
                         // A 5000-byte source is copied over a 3-byte target, so the copy both
                         // replaces and lengthens the existing file.
                         WriteBytes(dir / "a.txt", AnsiString(5000, 'n'));
                         WriteBytes(dir / "b.txt", "old");
                     },
                     [](const TempFolder& dir, Marks& marks) {
                         DCopyFile(dir / "a.txt", dir / "b.txt");
                         marks.Returned();
                     }});
    return cases;
}

