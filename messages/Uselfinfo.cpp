#include "messages/Uselfinfo.h"

#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"
#include "rtl/LittleEndian.h"
#include "ui/Application.h"
#include "ui/ShowMessage.h"

#include <cstdint>
#include <windows.h>

namespace {

const char* const CannotRead = "Не удается прочесть файл\n";

// The executable's DOS header holds the offset of its PE headers at byte
// 60; their first 248 bytes (the 32-bit form) hold the link time stamp at
// byte 8, in seconds since 1 January 1970, UTC.
constexpr size_t DosHeaderSize = 64;
constexpr size_t PeOffsetAt = 60;
constexpr size_t PeHeadersSize = 248;
constexpr size_t TimeStampAt = 8;
// Seconds from 1 January 1601 (file times) to 1 January 1970.
constexpr uint64_t UnixEpochInFileTime = 11644473600ULL;

// The link time stamp; false when the file is too short for its headers.
bool ReadTimeStamp(TFileStream& file, uint32_t& stamp)
{
    uint8_t dos[DosHeaderSize];
    if (file.Read(dos, sizeof dos) != sizeof dos)
        return false;
    const int64_t peAt = LeU32(dos + PeOffsetAt);
    if (peAt + int64_t(PeHeadersSize) > file.Size())
        return false;
    uint8_t pe[PeHeadersSize];
    file.SetPosition(peAt);
    if (file.Read(pe, sizeof pe) != sizeof pe)
        return false;
    stamp = LeU32(pe + TimeStampAt);
    return true;
}

TDateTime LocalTimeOfStamp(uint32_t stamp)
{
    const uint64_t ticks = (uint64_t(stamp) + UnixEpochInFileTime) * 10000000ULL;
    const FILETIME utc{DWORD(ticks), DWORD(ticks >> 32)};
    SYSTEMTIME universal{}, st{};
    FileTimeToSystemTime(&utc, &universal);
    // The local clock at the time of the link (its summer time, not today's).
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &universal, &st))
        st = universal;
    return EncodeDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

} // namespace

AnsiString SelfInfoText(const AnsiString& programFile)
{
    const AnsiString name = ExtractFileName(programFile);
    try {
        TFileStream file(programFile, fmOpenRead | fmShareDenyNone);
        uint32_t stamp = 0;
        if (!ReadTimeStamp(file, stamp))
            return CannotRead + name;
        const TDateTime linked = LocalTimeOfStamp(stamp);
        return "QIR Тарвин\n\n" + name + "\n\n" + FormatDateTime("dd MMMM yyyy", linked) + "\n" +
               FormatDateTime("hh:mm:ss", linked);
    } catch (const EFOpenError&) {
        return CannotRead + programFile;
    } catch (const Exception&) {
        return CannotRead + name;
    }
}

void ShowSelfInfo() { ShowMessage(SelfInfoText(Application->ExeName())); }
