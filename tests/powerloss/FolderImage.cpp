/*
 * Copies a test folder's top-level files, keyed by full path, into a DiskImage, and lays an image
 * back by deleting those files and writing the image's own.
 */
#include "FolderImage.h"

#include "rtl/DirectoryWalk.h"
#include "rtl/FileUtils.h"

#include <windows.h>

DiskImage ImageOf(const TempFolder& dir)
{
    DiskImage image;
    image.Folders.insert(WithoutBackslash(dir.Path()));
    for (const DirEntry& e : DirectoryWalk(dir.Path() + "*"))
        if (!e.IsFolder())
            image.Files[dir / e.Name] = ReadBytes(dir / e.Name);
    return image;
}

void Lay(const TempFolder& dir, const DiskImage& image)
{
    // Deleting first ensures that files absent from the image do not survive the lay.
    for (const DirEntry& e : DirectoryWalk(dir.Path() + "*"))
        if (!e.IsFolder())
            DeleteFileW(ToWide(dir / e.Name).c_str());
    for (const auto& [name, bytes] : image.Files)
        WriteBytes(name, bytes);
}
