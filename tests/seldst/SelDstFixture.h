#pragma once
// A destination dialog over a made-up drive C: and a temporary folder tree,
// made in the interface language of the test, and the ways a test reads
// what the dialog shows.
#include "../lists/FakeDrives.h"
#include "ProcessDriver.h"
#include "Scopes.h"
#include "TempFolder.h"
#include "controls/UZLangBox.h"
#include "messages/Utslang.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "ui/Gdi.h"
#include "updater/destination/Useldstqir.h"

#include <memory>

// Both locale runs share one Wine prefix, so one desktop: names carry the process id.
inline AnsiString UniqueBase() { return "QIR5_T" + UIntToStr(GetCurrentProcessId()); }

inline void MakeFile(const AnsiString& path)
{
    ForceDirectories(ExtractFileDir(path));
    WriteBytes(path, "x");
}

// Temp folder (without its final "\") as the working folder, drive C: with
// the given free bytes, and the dialog made in that language.
struct SelDstSetup {
    LangScope lang;
    TempFolder temp;
    AnsiString root = temp.Path().substr(0, temp.Path().size() - 1);
    CurrentDirScope dir{root};
    FakeDrives drives;
    TComponent owner;
    TFrm_SelDst* dlg = nullptr;

    // open false: the test lays out its folders first and then calls Open.
    explicit SelDstSetup(int langIF, uint64_t freeBytes = 10ull << 30, bool open = true) : lang(langIF)
    {
        drives.Drives['C'] = Drive().Labelled("system").WithFree(freeBytes);
        if (open)
            Open();
    }
    TFrm_SelDst& Open()
    {
        dlg = &TComponent::Make<TFrm_SelDst>(owner);
        return *dlg;
    }
    // Moves the folder list there, as a choice in the list does.
    void Choose(const AnsiString& folder) { dlg->FolderList->SetFolder(folder); }
};

// The text colour the control is painted with, asked of its parent as the
// control itself asks when it paints.
inline COLORREF ShownTextColour(HWND control, UINT ctlColorMsg)
{
    MemoryDC dc;
    SendMessageW(GetParent(control), ctlColorMsg, WPARAM(dc.Get()), LPARAM(control));
    return GetTextColor(dc.Get());
}
inline bool EditIsRed(const TControl& c) { return ShownTextColour(c.Handle(), WM_CTLCOLOREDIT) == RGB(255, 0, 0); }
inline bool LabelIsRed(const TControl& c) { return ShownTextColour(c.Handle(), WM_CTLCOLORSTATIC) == RGB(255, 0, 0); }
