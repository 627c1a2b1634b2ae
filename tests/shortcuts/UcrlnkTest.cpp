// Desktop shortcuts, only ever in the tests' own Wine prefix: the desktop
// folder is found, a shortcut is made, read back, replaced and deleted, and
// names that are not plain file names never reach a file.
#include "TempFolder.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "updater/engine/Ucrlnk.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

namespace {

// What a shell link file holds, read the way the shell reads it.
struct LinkContents {
    bool Loaded = false;
    AnsiString Path, WorkingFolder, Arguments, Description;
    int ShowCmd = 0;
};

LinkContents ReadLink(const AnsiString& file)
{
    LinkContents c;
    HRESULT init = CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(ToWide(file).c_str(), STGM_READ))) {
        wchar_t text[1024];
        c.Loaded = true;
        if (link->GetPath(text, 1024, nullptr, 0) == S_OK)
            c.Path = ToAnsi(text);
        if (SUCCEEDED(link->GetWorkingDirectory(text, 1024)))
            c.WorkingFolder = ToAnsi(text);
        if (SUCCEEDED(link->GetArguments(text, 1024)))
            c.Arguments = ToAnsi(text);
        if (SUCCEEDED(link->GetDescription(text, 1024)))
            c.Description = ToAnsi(text);
        link->GetShowCmd(&c.ShowCmd);
    }
    if (persist)
        persist->Release();
    if (link)
        link->Release();
    if (SUCCEEDED(init))
        CoUninitialize();
    return c;
}

AnsiString Desktop()
{
    bool failed = true;
    AnsiString folder;
    GetDesktopFolder(failed, folder);
    EXPECT_FALSE(failed);
    return folder;
}

// Both locale runs share one prefix: every name carries the process id.
AnsiString UniqueName(const AnsiString& base) { return base + " " + UIntToStr(GetCurrentProcessId()); }

// A program file to point at, in a folder with lower-case letters. (The
// link's stored target path goes through the ANSI code page under Wine, so
// the target keeps to Latin letters; the shortcut names do not.)
struct Package {
    TempFolder dir;
    AnsiString exeDir = dir / "package qir\\exe\\";
    AnsiString exe = exeDir + "qir.exe";
    Package()
    {
        ForceDirectories(exeDir);
        WriteBytes(exe, "MZ");
    }
};

} // namespace

TEST(DesktopShortcuts, TheDesktopFolderIsAnExistingFolderEndingInABackslash)
{
    bool failed = true;
    AnsiString shell;
    GetDesktopFolderFromShell(failed, shell);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(DirectoryExists(shell)) << shell;
    EXPECT_EQ(shell.back(), '\\');

    AnsiString folder = Desktop();
    EXPECT_TRUE(DirectoryExists(folder)) << folder;
    EXPECT_EQ(folder.back(), '\\');

    // The registry either names the same folder or fails, leaving the shell's.
    AnsiString fromRegistry = "unchanged";
    GetDesktopFolderFromRegistry(failed, fromRegistry);
    if (!failed)
        EXPECT_EQ(AnsiUpperCase(fromRegistry), AnsiUpperCase(folder));
    else
        EXPECT_EQ(folder, shell);
}

TEST(DesktopShortcuts, CreateReadBackReplaceAndDelete)
{
    Package first, second;
    const AnsiString name = UniqueName("QIR-5 Тест");
    const AnsiString file = Desktop() + name + ".lnk";
    ASSERT_TRUE(DeleteDesktopShortcut(name)); // none yet: true
    EXPECT_FALSE(DesktopShortcutExists(name));
    EXPECT_EQ(GetDesktopShortcutTarget(name), "");

    ASSERT_TRUE(CreateDesktopShortcut(first.exe, name, first.exeDir));
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(DesktopShortcutExists(name));
    EXPECT_TRUE(DesktopShortcutExists(AnsiLowerCase(name))); // the case of the name does not matter
    EXPECT_EQ(GetDesktopShortcutTarget(name), AnsiUpperCase(first.exe));
    LinkContents link = ReadLink(file);
    ASSERT_TRUE(link.Loaded);
    EXPECT_TRUE(SameText(link.Path, first.exe)) << link.Path;
    EXPECT_TRUE(SameText(WithoutBackslash(link.WorkingFolder), WithoutBackslash(first.exeDir))) << link.WorkingFolder;
    EXPECT_EQ(link.Description, name);
    EXPECT_EQ(link.Arguments, "");
    EXPECT_TRUE(link.ShowCmd == SW_SHOW || link.ShowCmd == SW_SHOWNORMAL) << link.ShowCmd; // stored as normal

    // A second shortcut of the same name replaces the first.
    ASSERT_TRUE(CreateDesktopShortcut(second.exe, name, second.exeDir));
    EXPECT_EQ(GetDesktopShortcutTarget(name), AnsiUpperCase(second.exe));

    EXPECT_TRUE(DeleteDesktopShortcut(name));
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(DesktopShortcutExists(name));
    EXPECT_EQ(GetDesktopShortcutTarget(name), "");
    EXPECT_TRUE(DeleteDesktopShortcut(name));
}

TEST(DesktopShortcuts, CreateShellLinkWritesEveryField)
{
    Package p;
    const AnsiString file = p.dir / "ярлык.lnk";
    ASSERT_TRUE(CreateShellLink(p.exe, p.exeDir, ToWide(file), "/a \"b c\"", "Описание"));
    LinkContents link = ReadLink(file);
    ASSERT_TRUE(link.Loaded);
    EXPECT_TRUE(SameText(link.Path, p.exe)) << link.Path;
    EXPECT_EQ(link.Arguments, "/a \"b c\"");
    EXPECT_EQ(link.Description, "Описание");
    EXPECT_TRUE(link.ShowCmd == SW_SHOW || link.ShowCmd == SW_SHOWNORMAL) << link.ShowCmd; // stored as normal
    EXPECT_FALSE(CreateShellLink(p.exe, p.exeDir, ToWide(p.dir / "нет\\ярлык.lnk"), "", ""));
}

TEST(DesktopShortcuts, NamesThatAreNotPlainFileNamesNeverReachAFile)
{
    // A shortcut just outside the desktop, that a name with a folder part
    // would reach.
    const AnsiString outside = ExtractFilePath(WithoutBackslash(Desktop())) + UniqueName("outside") + ".lnk";
    WriteBytes(outside, "not a desktop file");
    const AnsiString names[] = {"..\\" + UniqueName("outside"), "", "*", "a?b", "a/b", "c:x", ".."};
    Package p;
    for (const AnsiString& name : names) {
        EXPECT_FALSE(IsShortcutName(name)) << name;
        EXPECT_FALSE(DesktopShortcutExists(name)) << name;
        EXPECT_EQ(GetDesktopShortcutTarget(name), "") << name;
        EXPECT_TRUE(DeleteDesktopShortcut(name)) << name;
        EXPECT_FALSE(CreateDesktopShortcut(p.exe, name, p.exeDir)) << name;
    }
    EXPECT_EQ(ReadBytes(outside), "not a desktop file");
    DeleteFile(outside);
    EXPECT_TRUE(IsShortcutName("QIR-5 (3.10.3) Проект"));
}
