/*
 * Holds the program's own version numbers, parses version texts into SQIRVER's members and
 * compares them with those numbers or with a second parsed text. Every comparison reparses,
 * because ParserVersion overwrites the members: a reference is parsed first and copied into the
 * Ref members by KeepAsReference before the compared text is parsed. LoadVerCfg writes parsed
 * numbers back into the globals that Compare and GetHeader read; CheckVer compares a record's data
 * as text.
 */
#include "datafiles/Usqirver.h"

#include "datafiles/Dsfile.h"
#include "datafiles/Rdwr_cfg.h"
#include "rtl/StrUtils.h"

const char* QIRVER = "5-3.10.3";
AnsiString ClearQIRVER = "3.10.3";
uint8_t cNumQIR = 5;
uint8_t cTypeQIR = 0;
uint8_t cNumEdit = 3;
uint8_t cNumVer = 10;
uint8_t cNumUpgr = 3;
uint8_t cNumBuild = 0;
AnsiString Beta = " ";
const char* IBDVer = "6.0";
uint8_t NumEditIBD = 6;

namespace {

// The generation a text without the "G-" prefix has.
constexpr uint8_t DefaultGen = 3;

// The cast keeps only the low 8 bits of the clamped number: "300" becomes 44.
uint8_t ReadNumber(char** cursor) { return uint8_t(LoadIntNumeric(cursor)); }

AnsiString Joined(uint8_t edit, uint8_t ver, uint8_t upgr)
{
    return IntToStr(edit) + "." + IntToStr(ver) + "." + IntToStr(upgr);
}

} // namespace

SQIRVER::SQIRVER() { cTypeQIR = 0; }

void SQIRVER::ParserVersion(const char* text)
{
    // Text keeps a copy so that p can walk its NUL-terminated buffer.
    Text = text ? text : "";
    Gen = DefaultGen;
    Ver = Upgr = Build = 0;
    // The type is the parsed text's own: a text without a letter after a
    // lettered one has none.
    Type = vtNone;
    if (Text.empty())
        return; // the edition stays as it was

    char* p = Text.data(); // NUL-terminated
    // A dash at index 2 means a letter at index 1: "5У-3.10.3" gives type vtU and generation 5,
    // and reading goes on at index 3 with "3.10.3".
    if (Text.size() >= 3 && Text[2] == '-') {
        Type = Text[1] == VerLetterU ? vtU : vtLetter;
        Gen = ReadNumber(&p);
        p = Text.data() + 3; // over the letter and the "-"
    } else if (Text.size() >= 2 && Text[1] == '-') {
        Gen = ReadNumber(&p);
        p = Text.data() + 2;
    }
    // Each number is followed by its separator or by the end of the text.
    Edit = ReadNumber(&p);
    // The separator is skipped whatever character it is; a text that ends after the edition or
    // version leaves the rest 0, so "3.10" gives edition 3, version 10, upgrade 0.
    if (*p)
        ++p;
    if (!*p)
        return;
    Ver = ReadNumber(&p);
    if (*p)
        ++p;
    if (!*p)
        return;
    Upgr = ReadNumber(&p);
    // A build is read only after a '.', so "3.10.3" keeps build 0.
    if (*p == '.') {
        ++p;
        Build = ReadNumber(&p);
    }
}

int SQIRVER::CompareWith(uint8_t type, uint8_t gen, uint8_t edit, uint8_t ver, uint8_t upgr, uint8_t build) const
{
    if (Type != type)
        return verOtherType;
    if (Gen != gen)
        return Gen > gen ? verNewer : verOlder;
    // Reached only when type and generation match; an edition below 2 then gives verOldEdit alone,
    // without verSameEdit, whatever the other numbers are.
    if (Edit < 2)
        return verOldEdit;
    if (Edit != edit)
        return Edit < edit ? verOlder : verNewer;
    // Against the program's 3.10.3, the text 3.9.5 gives verSameEdit | verOlder, 0x402.
    if (Ver != ver)
        return verSameEdit | (Ver < ver ? verOlder : verNewer);
    // A lower upgrade has its own bit, but a higher one reports verNewer.
    if (Upgr != upgr)
        return verSameEdit | (Upgr < upgr ? verLowUpgr : verNewer);
    if (Build != build)
        return verSameEdit | (Build < build ? verLowBuild : verHighBuild);
    return verSameEdit | verEqual;
}

int SQIRVER::Compare() { return CompareWith(cTypeQIR, cNumQIR, cNumEdit, cNumVer, cNumUpgr, cNumBuild); }

int SQIRVER::CompareVersion(const char* text)
{
    ParserVersion(text);
    return Compare();
}

void SQIRVER::KeepAsReference()
{
    RefType = Type;
    RefGen = Gen;
    RefEdit = Edit;
    RefVer = Ver;
    RefUpgr = Upgr;
    RefBuild = Build;
}

int SQIRVER::CompareVersion(const char* text, const char* reference)
{
    ParserVersion(reference);
    KeepAsReference();
    ParserVersion(text);
    return CompareWith(RefType, RefGen, RefEdit, RefVer, RefUpgr, RefBuild);
}

bool SQIRVER::CompareVersion(const char* text, const AnsiString& reference, bool withUpgrade)
{
    ParserVersion(reference.c_str());
    KeepAsReference();
    ParserVersion(text);
    // Type and build are not compared.
    return Gen == RefGen && Edit == RefEdit && Ver == RefVer && (!withUpgrade || Upgr == RefUpgr);
}

int SQIRVER::CompareTwoVersion(const char* a, const char* b)
{
    ParserVersion(a);
    // The numbers are copied out before the second parse overwrites the members.
    const uint8_t first[] = {Gen, Ver, Upgr, Build};
    ParserVersion(b);
    const uint8_t second[] = {Gen, Ver, Upgr, Build};
    for (int i = 0; i < 4; ++i)
        if (first[i] != second[i])
            return first[i] > second[i] ? 1 : -1;
    return 0;
}

void SQIRVER::LoadVerCfg(const char* text)
{
    ParserVersion(text);
    cNumQIR = Gen;
    cTypeQIR = Type;
    cNumEdit = Edit;
    cNumVer = Ver;
    cNumUpgr = Upgr;
    cNumBuild = Build;
    ClearQIRVER = Joined(Edit, Ver, Upgr);
    if (Build) {
        ClearQIRVER += '.';
        ClearQIRVER += IntToStr(Build);
    }
}

AnsiString SQIRVER::GetClearVer(const char* text)
{
    ParserVersion(text);
    return Joined(Edit, Ver, Upgr);
}

AnsiString GetHeader(bool full)
{
    return AnsiString(full ? "Програмний комплекс " : "") + "QIR - 5 (" + ClearQIRVER + ") " + Beta;
}

int SFile::CheckVer(WRec* record, AnsiString& text, const AnsiString& name)
{
    SQIRVER version;
    // The data as a text: the buffer keeps a byte behind its capacity for
    // the NUL, so a record of the full length fits too.
    int len = record->len <= record->Capacity() ? record->len : record->Capacity();
    // The NUL is written into the record's own buffer; a len above the capacity is cut to it.
    record->data[len] = '\0';
    int bits = version.CompareVersion(record->data);
    text = version.Text;
    return bits;
}
