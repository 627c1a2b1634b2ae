/*
 * Lets a test answer the drive queries of the drive and folder lists from a map of made-up drives.
 * A FakeDrives registers itself through SetDriveQuery when built and sets the query back to none
 * when destroyed, so the lists must be used within its lifetime. Each IDriveQuery method finds the
 * drive by the letter it is given or the first letter of its root or path and answers from the
 * FakeDrive fields, failing where the drive is missing or a flag marks the answer unreadable.
 */
#pragma once
// A set of drives made up by a test: the drive and folder lists ask it in
// place of the system while it lives.
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "updater/destination/uSelFolderEx.h"

#include <map>

// Defaults describe a fixed drive with a medium, a readable empty label, zero free bytes, no
// remote name and a file system that preserves case.
struct FakeDrive {
    UINT Type = DRIVE_FIXED;
    bool Exists = true; // false: a removable drive without a medium
    bool LabelOk = true;
    AnsiString Label;
    bool RemoteOk = false;
    AnsiString Remote;
    bool FreeOk = true;
    uint64_t Free = 0;
    bool DeviceOk = true;
    AnsiString Device = "\\Device\\HarddiskVolume1";
    DWORD FsFlags = FILE_CASE_PRESERVED_NAMES;

    FakeDrive& NoMedium() { Exists = false; return *this; }
    FakeDrive& Labelled(const AnsiString& label) { Label = label; return *this; }
    FakeDrive& LabelUnreadable() { LabelOk = false; return *this; }
    FakeDrive& WithRemote(const AnsiString& name) { RemoteOk = true; Remote = name; return *this; }
    FakeDrive& WithFree(uint64_t bytes) { Free = bytes; return *this; }
    FakeDrive& FreeUnreadable() { FreeOk = false; return *this; }
};

inline FakeDrive Drive(UINT type = DRIVE_FIXED)
{
    FakeDrive d;
    d.Type = type;
    return d;
}

class FakeDrives : public IDriveQuery {
public:
    FakeDrives() { SetDriveQuery(this); }
    ~FakeDrives() override { SetDriveQuery(nullptr); }

    // Keys are upper-case letters: Find upper-cases only the letter it looks for, and
    // LogicalDrives sets bit letter - 'A', so 'C' sets bit 2.
    std::map<char, FakeDrive> Drives;

    const FakeDrive* Find(char letter) const
    {
        auto it = Drives.find(UpCase1251(letter));
        return it == Drives.end() ? nullptr : &it->second;
    }
    // The drive of a root or path by its first letter; none for an empty one.
    const FakeDrive* FindRoot(const AnsiString& path) const { return path.empty() ? nullptr : Find(path[0]); }
    DWORD LogicalDrives() override
    {
        DWORD mask = 0;
        for (auto& [letter, d] : Drives)
            mask |= DWORD(1) << (letter - 'A');
        return mask;
    }
    bool DosDevice(char letter, AnsiString& target) override
    {
        const FakeDrive* d = Find(letter);
        if (!d || !d->DeviceOk)
            return false;
        target = d->Device;
        return true;
    }
    bool RootExists(const AnsiString& root) override
    {
        const FakeDrive* d = FindRoot(root);
        // A missing drive and one without a medium both answer false.
        return d && d->Exists;
    }
    UINT DriveType(const AnsiString& root) override
    {
        const FakeDrive* d = FindRoot(root);
        // An unknown root gets DRIVE_NO_ROOT_DIR, the code GetDriveType uses for an invalid root.
        return d ? d->Type : DRIVE_NO_ROOT_DIR;
    }
    bool VolumeLabel(const AnsiString& root, AnsiString& label) override
    {
        const FakeDrive* d = FindRoot(root);
        if (!d || !d->LabelOk)
            return false;
        label = d->Label;
        return true;
    }
    bool FileSystemFlags(const AnsiString& root, DWORD& flags) override
    {
        const FakeDrive* d = FindRoot(root);
        if (!d)
            return false;
        flags = d->FsFlags;
        return true;
    }
    bool RemoteName(char letter, AnsiString& name) override
    {
        const FakeDrive* d = Find(letter);
        if (!d || !d->RemoteOk)
            return false;
        name = d->Remote;
        return true;
    }
    bool FreeBytes(const AnsiString& path, uint64_t& bytes) override
    {
        const FakeDrive* d = FindRoot(path);
        if (!d || !d->FreeOk)
            return false;
        bytes = d->Free;
        return true;
    }
};
