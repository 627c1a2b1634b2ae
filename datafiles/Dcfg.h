#pragma once
// The package's configuration record: a 1492-byte block kept byte for byte
// as the file holds it, followed by ten texts; and the file "cfg.qir".
//
// The file: the block, then texts 0 to 9, each a u16 length (little-endian)
// and that many bytes. Bytes behind text 9 are ignored.
#include "rtl/AnsiString.h"
#include "rtl/LittleEndian.h"

#include <cstdint>
#include <cstring>

class s_Cfg {
public:
    static constexpr int BlockSize = 1492;
    static constexpr int TextCount = 10;
    static constexpr int UserTextCount = 8; // texts 0-7: the user's data
    static constexpr int TextInstallFolder = 8;
    static constexpr size_t MaxTextLen = 0xFFFF;

    // Offsets of the named parts of the block; all else is kept as read.
    static constexpr int OfsOptions = 0;      // u32 option bits
    static constexpr int OfsPrevVersion = 6;  // char[10] version before the last update
    static constexpr int OfsByte18 = 18;      // u8, cleared after every read
    static constexpr int OfsLang = 19;        // u8 language: 0 Ukrainian, else Russian
    static constexpr int OfsVersion = 36;     // char[10] "G-E.V.U", NUL-terminated
    static constexpr int VersionLen = 10;
    static constexpr int OfsVariant = 90;     // u8 variant number - 1
    static constexpr int OfsFlags126 = 126;   // u8 flag bits
    static constexpr int OfsFlags137 = 137;   // u8 flag bits
    static constexpr int OfsUserCounters = 161; // 5 x u32 (161, 165, 169, 173, 177)
    static constexpr int UserCounterCount = 5;
    static constexpr int OfsValue183 = 183;   // u32
    static constexpr int OfsValue224 = 224;   // u32

    uint8_t Block[BlockSize] = {};
    AnsiString Texts[TextCount];

    // Language of texts: 0 Ukrainian, any other value Russian.
    uint8_t Lang() const { return Block[OfsLang]; }
    void SetLang(uint8_t lang) { Block[OfsLang] = lang; }

    uint32_t Options() const { return U32(OfsOptions); }
    void SetOptions(uint32_t v) { SetU32(OfsOptions, v); }
    char* PrevVersion() { return reinterpret_cast<char*>(Block + OfsPrevVersion); }
    uint8_t Byte18() const { return Block[OfsByte18]; }
    void SetByte18(uint8_t v) { Block[OfsByte18] = v; }
    char* Version() { return reinterpret_cast<char*>(Block + OfsVersion); }
    const char* Version() const { return reinterpret_cast<const char*>(Block + OfsVersion); }
    // The version text up to its NUL, at most VersionLen characters.
    AnsiString VersionText() const { return AnsiString(Version(), strnlen(Version(), VersionLen)); }
    uint8_t Variant() const { return Block[OfsVariant]; }
    void SetVariant(uint8_t v) { Block[OfsVariant] = v; }
    uint8_t Flags126() const { return Block[OfsFlags126]; }
    void SetFlags126(uint8_t v) { Block[OfsFlags126] = v; }
    uint8_t Flags137() const { return Block[OfsFlags137]; }
    void SetFlags137(uint8_t v) { Block[OfsFlags137] = v; }
    uint32_t UserCounter(int i) const { return U32(OfsUserCounters + 4 * i); }
    void SetUserCounter(int i, uint32_t v) { SetU32(OfsUserCounters + 4 * i, v); }
    uint32_t Value183() const { return U32(OfsValue183); }
    void SetValue183(uint32_t v) { SetU32(OfsValue183, v); }
    uint32_t Value224() const { return U32(OfsValue224); }
    void SetValue224(uint32_t v) { SetU32(OfsValue224, v); }

    // Empties texts 0-7 and sets the five user counters to 1.
    void ClearUserData();

    uint32_t U32(int ofs) const { return LeU32(Block + ofs); }
    void SetU32(int ofs, uint32_t v) { SetLeU32(Block + ofs, v); }
};

// The largest file the record can come from: the block and ten full texts.
inline constexpr size_t MaxCfgFileSize = s_Cfg::BlockSize + s_Cfg::TextCount * (2 + s_Cfg::MaxTextLen);

extern s_Cfg Cfg;
// The installation's configuration folder; empty until the folders are set up.
extern AnsiString DirCfg;

// Reads dir + "cfg.qir" when dir is given (it must end in "\"), else path,
// else "CFG#cfg.qir", into cfg (Cfg when null). Bytes 18 and 19 of the
// record are cleared after every read, whatever the file held.
void ReadCfg(const AnsiString& dir, s_Cfg* cfg, const AnsiString& path);
// Writes Cfg over the start of the existing file path (it is not truncated).
void WriteCfg(const AnsiString& path);
void WriteCfg(); // to "CFG#cfg.qir"
