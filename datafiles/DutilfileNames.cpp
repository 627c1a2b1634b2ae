// File names: the configuration folder, a copy by logical names, the bare
// name of a file, a text made into a file name and a data file's name.
#include "datafiles/Dnewcopy.h"
#include "datafiles/Dpath.h"
#include "datafiles/Dutilfile.h"
#include "datafiles/NameFileChars.h"
#include "messages/Zmsg.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "ui/ShowMessage.h"

#include <cstring>

AnsiString GetDirCfgOf(const AnsiString& programFile)
{
    // From the program's file to the folder above the program's folder;
    // the root of a drive stays the root.
    AnsiString folder = programFile;
    for (int i = 0; i < 2; ++i)
        if (!folder.empty())
            folder = ExtractFileDir(folder);
    folder = (folder.empty() ? AnsiString("\\") : WithBackslash(folder)) + "CFG\\";
    if (!DirectoryExists(folder)) {
        folder = CfgFallbackFolder;
        if (!DirectoryExists(folder))
            ShowMessage("Отсутствует папка\n\"" + folder + "\"");
    }
    return folder;
}

AnsiString GetDirCfg() { return GetDirCfgOf(ModuleFileName()); }

void DCopyFile(const AnsiString& src, const AnsiString& dst)
{
    CopyOntoFile(GetRealName(src), GetRealName(dst));
}

AnsiString GetClearNameFile(const AnsiString& name)
{
    AnsiString bare = ExtractFileName(name);
    const size_t point = bare.rfind('.');
    return point == AnsiString::npos ? bare : bare.substr(0, point);
}

AnsiString CheckNameFile(const AnsiString& text) { return NameFileText(text); }

namespace {

constexpr uint32_t FormNumbered = 1u << 22;    // the numbered name
constexpr uint32_t FormText2 = 1u << 23;
constexpr uint32_t FormText1 = 1u << 24;
constexpr uint32_t FormNumberedText2 = 1u << 25;
constexpr uint32_t FormsA = FormNumbered | FormText2 | FormText1 | FormNumberedText2;
constexpr uint32_t FormNumberedText1 = 1u << 17;
constexpr uint32_t FormNumberedText3 = 1u << 18;
constexpr uint32_t FormsB = FormNumberedText1 | FormNumberedText3;

struct NameParts {
    AnsiString Numbered;
    AnsiString Text[5]; // texts 1 to 4 at [1] to [4]
    uint32_t A = 0, B = 0, C = 0;
};

AnsiString TextOf(const char* p) { return p ? AnsiString(p) : AnsiString(); }

void FormsOf(NameParts& parts, uint32_t flagsA, uint32_t flagsB)
{
    parts.A = flagsA & FormsA;
    parts.B = flagsB & FormsB;
    if (!parts.A && !parts.B)
        parts.A = FormNumbered;
}

AnsiString Compose(const NameParts& p, int reserve)
{
    AnsiString name;
    if (p.A & FormNumbered)
        name = p.Numbered;
    else if (p.A & FormText2)
        name = p.Text[2];
    else if (p.A & FormText1)
        name = p.Text[1];
    else if (p.A & FormNumberedText2)
        name = p.Numbered + "-" + p.Text[2];
    else if (p.B & FormNumberedText1)
        name = p.Numbered + "-" + p.Text[1];
    else if (p.B & FormNumberedText3)
        name = p.Numbered + "-" + p.Text[3];
    else if (p.C & 1)
        name = p.Text[4];
    else if (p.C & 2)
        name = p.Text[1];
    name = CheckNameFile(name);
    // Room for what the caller adds; a reserve above 255 leaves none.
    const int64_t limit = 255 - int64_t(reserve);
    if (int64_t(name.size()) > limit)
        name.resize(size_t(limit < 0 ? 0 : limit));
    return name;
}

} // namespace

AnsiString DefNameFileIM(const NameFileRec3& rec, int reserve)
{
    NameParts p;
    // The 32-bit arithmetic of the package: first value * 100 + second, wrapping.
    const int32_t second = int32_t(uint32_t(rec.Value1) * 100u + uint32_t(rec.Value2));
    p.Numbered = UIntToStr(rec.Number) + "_" + IntToStr(second);
    for (int i = 0; i < 3; ++i)
        p.Text[i + 1] = TextOf(rec.Text[i]);
    FormsOf(p, rec.FlagsA, rec.FlagsB);
    return Compose(p, reserve);
}

AnsiString DefNameFileIM(const NameFileRec8& rec, int reserve)
{
    NameParts p;
    p.Text[1] = TextOf(rec.Text1);
    p.Text[4] = TextOf(rec.Text4);
    p.C = rec.FlagsC & 3;
    if (!p.C)
        p.C = 1;
    return Compose(p, reserve);
}

AnsiString DefNameFileIM(const NameFileRecAny& rec, int reserve)
{
    NameParts p;
    p.Numbered = IntToStr(rec.Number);
    for (int i = 0; i < 3; ++i)
        p.Text[i + 1] = TextOf(rec.Text[i]);
    FormsOf(p, rec.FlagsA, rec.FlagsB);
    return Compose(p, reserve);
}

namespace {

// The record's bytes as its layout, wherever it lies in memory.
template <class Rec>
AnsiString NameOfBytes(const void* rec, int reserve)
{
    Rec r;
    std::memcpy(&r, rec, sizeof r);
    return DefNameFileIM(r, reserve);
}

} // namespace

AnsiString DefNameFileIM(lsTypeSub type, const void* rec, int reserve)
{
    if (!rec)
        return {};
    switch (type) {
    case lsts_3: return NameOfBytes<NameFileRec3>(rec, reserve);
    case lsts_8: return NameOfBytes<NameFileRec8>(rec, reserve);
    default: return NameOfBytes<NameFileRecAny>(rec, reserve);
    }
}
