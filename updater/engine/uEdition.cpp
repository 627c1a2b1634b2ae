/*
 * Turns version strings into comparable 32-bit numbers, reads the installed edition from the
 * package's configuration file and the installed build from the main program's PE header, and
 * checks both against the container's versions and build table. DetectEdition fills CfgPath, Cfg
 * and InstalledEdition. CompareEditions needs InstalledEdition, SourceVersion, TargetVersion,
 * BuildCount, Builds and InstalledBuild to be in the job already, and it sets SupplementMode,
 * ModeName and the run's title. Both log one level below the caller and return false through
 * LogFailure.
 */
#include "updater/engine/uEdition.h"

#include "updater/engine/PeFormat.h"

#include "controls/UZLangBox.h"
#include "datafiles/Dcfg.h"
#include "rtl/FileStream.h"
#include "rtl/StrUtils.h"
#include "updater/engine/RunLog.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/uExecutor.h"
#include "updater/uTexts.h"

#include <algorithm>
#include <optional>
#include <windows.h>

namespace {

using namespace PeFormat;

// A 32-bit signed decimal as the run-time library converts it: leading
// blanks, an optional sign, then digits and nothing else.
std::optional<int32_t> DecimalInt(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // Blanks alone, a lone sign or an empty string are no number.
    if (i == s.size())
        return std::nullopt;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
        // The bound is INT32_MAX + 1 so that "-2147483648" passes. The same value without a minus
        // is turned away by the check after the sign.
        if (v > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX)
        return std::nullopt;
    return int32_t(v);
}

int32_t StrToInt(std::string_view s)
{
    if (auto v = DecimalInt(s))
        return *v;
    // CompareEditions catches this and reports a version that is no number.
    throw EConvertError(FormatText1(1236, s));
}

} // namespace

uint32_t VersionToNumber(const AnsiString& version)
{
    int32_t part[4] = {0, 0, 0, 0};
    std::string_view rest = version;
    for (int k = 0; !rest.empty(); ++k) {
        std::string_view piece;
        size_t dot = rest.find('.');
        // A dot in front is no separator: the rest is taken whole.
        if (dot != std::string_view::npos && dot >= 1) {
            piece = rest.substr(0, dot);
            rest.remove_prefix(dot + 1);
        } else {
            piece = rest;
            rest = {};
        }
        // A fifth piece zeroes all parts, and so does every piece after it, so the result is 0.
        if (k <= 2)
            part[k] = StrToInt(piece);
        else if (k == 3)
            part[3] = DecimalInt(piece).value_or(-1); // any build letter matches
        else
            part[0] = part[1] = part[2] = part[3] = 0;
    }
    uint32_t n = 0;
    for (int32_t p : part)
        n = n << 8 | (uint32_t(p) & 0xFF);
    return n;
}

namespace {

// a.b.c without the build byte, and the build byte d alone.
uint32_t VersionABC(uint32_t version) { return version >> 8; }
uint32_t VersionD(uint32_t version) { return version & 0xFF; }

} // namespace

bool DetectEdition(UpdateJob& job)
{
    LogLevelScope level;
    RunLog().AddLogLine(FormatText1(1012, "cfg.qir"), lfStep);
    AnsiString folder = FindFirstEntry(job.ProductDir + "cfg", true);
    if (folder.empty())
        return LogFailure(FormatText1(1016, job.ProductDir + "CFG"));
    job.CfgPath = WithTrailingBackslash(job.ProductDir + folder);
    AnsiString file = FindFirstEntry(job.CfgPath + "cfg.qir", false);
    if (file.empty())
        return LogFailure(FormatText1(1014, job.CfgPath + "cfg.qir"));
    job.CfgPath += file;
    RunLog().AddLogLine(FormatText1(1008, job.CfgPath), lfStep);

    try {
        // The raw start of the file: a shorter file leaves the rest of Cfg as it was.
        TFileStream cfg(job.CfgPath, fmOpenRead | fmShareExclusive);
        cfg.Read(Cfg.Block, s_Cfg::BlockSize);
    } catch (const std::exception& e) {
        return LogFailure(FormatText1(1040, e.what()));
    }
    // A nonzero language byte in the configuration selects interface language 1, and zero selects
    // 0.
    SetInterfaceLanguage(Cfg.Lang() != 0 ? 1 : 0);
    RunLog().AddLogLine(LoadLangStr(1002), lfInfo);

    RunLog().AddLogLine(LoadLangStr(1100), lfStep);
    // Read within its 10 bytes: a version without its terminator ends there.
    AnsiString version = Cfg.VersionText();
    // Fewer than 4 characters leaves under two once the two-character prefix is dropped.
    if (version.size() < 4)
        return LogFailure(FormatText1(1036, job.CfgPath));
    job.InstalledEdition = version.substr(2);
    return true;
}

bool CompareEditions(UpdateJob& job)
{
    LogLevelScope level;
    RunLog().AddLogLine(LoadLangStr(1064), lfStep);
    uint32_t inst = 0, src = 0, tgt = 0;
    try {
        inst = VersionToNumber(job.InstalledEdition);
        src = VersionToNumber(job.SourceVersion);
        tgt = VersionToNumber(job.TargetVersion);
    } catch (const EConvertError&) {
        // A version that is no number cannot be shown to fit.
        return LogFailure(FormatText1(1054, job.InstalledEdition));
    }
    const bool fits = VersionABC(inst) == VersionABC(src) && tgt >= inst && (VersionD(inst) == VersionD(src) || VersionD(src) == 0xFF);
    if (!fits)
        return LogFailure(FormatText1(1054, job.InstalledEdition));

    AnsiString caption;
    job.SupplementMode = VersionABC(inst) == VersionABC(tgt);
    if (job.SupplementMode) {
        job.ModeName = LoadLangStr(1102);
        caption = job.ModeName + " QIR-5 " + job.TargetVersion;
    } else {
        job.ModeName = LoadLangStr(1104);
        caption = FormatText2(1110, job.ModeName, "QIR-5 " + job.TargetVersion);
    }
    RunLog().SetRunTitle(caption);

    RunLog().AddLogLine(LoadLangStr(1116), lfStep);
    // The smaller of the stated count and the entries actually read, so a count larger than the
    // table cannot read past it.
    const size_t count = std::min<size_t>(job.BuildCount, job.Builds.size());
    for (size_t i = 0; i < count; ++i)
        if (job.Builds[i] == job.InstalledBuild) {
            RunLog().AddLogLine(FormatText1(1106, caption), lfStep);
            return true;
        }
    RunLog().AddLogLine(LoadLangStr(1118), lfError);
    return LogFailure(FormatText1(1054, job.InstalledEdition + " (сб. № " + UIntToStr(job.InstalledBuild) + ")"));
}

uint32_t ReadInstalledBuild(const AnsiString& mainExePath)
{
    TFileStream exe(mainExePath, fmOpenRead | fmShareDenyWrite);
    unsigned char dos[DosHeaderSize];
    if (exe.Read(dos, sizeof dos) != sizeof dos)
        return 0;
    const int64_t lfaNew = LeU32(dos + DosLfaNew);
    // lfaNew is widened to 64 bits, so a large e_lfanew cannot wrap past the file-size check
    // before the seek.
    if (lfaNew + PeTimeDateStamp + 4 > exe.Size())
        return 0;
    unsigned char pe[PeHeadersSize];
    exe.SetPosition(lfaNew);
    // A short read is enough as long as it reaches the end of the time stamp.
    if (exe.Read(pe, sizeof pe) < PeTimeDateStamp + 4)
        return 0;
    return LeU32(pe + PeTimeDateStamp);
}
