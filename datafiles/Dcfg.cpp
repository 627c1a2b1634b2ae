#include "datafiles/Dcfg.h"

#include "datafiles/Dnewcopy.h"
#include "datafiles/Dsfile.h"
#include "datafiles/Rdwr_cfg.h"
#include "messages/Utslang.h"
#include "messages/Zmsg.h"
#include "rtl/FileUtils.h"
#include "rtl/LittleEndian.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <vector>

s_Cfg Cfg;
AnsiString DirCfg;

namespace {

const char* const CfgFileName = "cfg.qir";
const char* const CfgLogicalName = "CFG#cfg.qir";

} // namespace

void s_Cfg::ClearUserData()
{
    for (int i = 0; i < UserTextCount; ++i)
        Texts[i].clear();
    for (int i = 0; i < UserCounterCount; ++i)
        SetUserCounter(i, 1);
}

void ReadCfg(const AnsiString& dir, s_Cfg* cfg, const AnsiString& path)
{
    AnsiString name = !dir.empty() ? dir + CfgFileName : !path.empty() ? path : AnsiString(CfgLogicalName);
    SFile file(name, zfm_Read);
    s_Cfg& target = cfg ? *cfg : Cfg;

    // The whole record, as large as the writer makes it (ten texts of
    // 65535 bytes: a reader that stopped earlier would lose the later texts
    // when the record is written back). A shorter file leaves zeros behind
    // its end, so a text whose length runs past it is filled with them.
    std::vector<char> buffer(MaxCfgFileSize, 0);
    const uint64_t size = std::min<uint64_t>(file.Size(), MaxCfgFileSize);
    size_t have = 0;
    while (have < size) {
        int got = file.SRead(buffer.data() + have, int(size - have));
        if (got <= 0)
            break;
        have += size_t(got);
    }

    std::memcpy(target.Block, buffer.data(), s_Cfg::BlockSize);
    char* cursor = buffer.data() + s_Cfg::BlockSize;
    const char* end = buffer.data() + buffer.size();
    for (AnsiString& text : target.Texts)
        text = LoadText(&cursor, end);

    // Deliberate: a record read from the file never keeps these two bytes.
    target.SetByte18(0);
    target.SetLang(0);
}

void WriteCfg(const AnsiString& path)
{
    // A longer text does not fit its 16-bit length: refuse it before the
    // file is touched.
    for (int i = 0; i < s_Cfg::TextCount; ++i)
        if (Cfg.Texts[i].size() > s_Cfg::MaxTextLen)
            SetError(FillPlaceholders(LoadLangResource(1220), {path, IntToStr(i), IntToStr(s_Cfg::MaxTextLen)}), 0);

    AnsiString bytes(reinterpret_cast<const char*>(Cfg.Block), s_Cfg::BlockSize);
    for (const AnsiString& text : Cfg.Texts)
        bytes += LeBytes(text.size(), 2) + text;
    // The file must exist. When it is longer than the new content, its
    // remaining bytes stay behind it, as a write in place would leave them.
    SFile file(path, zfm_ReadWrite);
    const AnsiString physical = file.Name();
    {
        SFile copy(NewCopyOf(physical), zfm_Create);
        try {
            copy.SWrite(bytes.data(), int(bytes.size()));
            if (file.Size() > bytes.size()) {
                file.Seek(uint32_t(bytes.size()));
                std::vector<char> piece(64 * 1024);
                for (int got; (got = file.SRead(piece.data(), int(piece.size()))) > 0;)
                    copy.SWrite(piece.data(), got);
            }
        } catch (...) {
            copy.XClose();
            DeleteFile(copy.Name());
            throw;
        }
    }
    file.XClose();
    PutNewCopyInPlace(physical);
}

void WriteCfg() { WriteCfg(CfgLogicalName); }
