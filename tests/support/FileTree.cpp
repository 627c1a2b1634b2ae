/*
 * Writes a FileTree map out to disk and reads a folder back into the same shape, so a test can
 * compare trees as values. Writing makes parent folders first. Reading walks folders depth-first
 * and records links by a mark without entering them. An empty subfolder is the only folder that
 * gets a key of its own.
 */
#include "FileTree.h"

#include "TempFolder.h"
#include "rtl/DirectoryWalk.h"
#include "rtl/FileUtils.h"

#include <stdexcept>
#include <windows.h>

void WriteFileTree(const AnsiString& root, const FileTree& tree)
{
    for (const auto& [name, bytes] : tree) {
        AnsiString path = root + name;
        // A key ending in "\" only asks for the folder itself; there are no bytes to write.
        if (!name.empty() && name.back() == '\\') {
            if (!ForceDirectories(path))
                throw std::runtime_error("cannot make folder " + path);
            continue;
        }
        AnsiString dir = ExtractFileDir(path);
        // A key such as "sub\a.txt" needs root plus "sub" to exist before WriteBytes can create
        // the file.
        if (!dir.empty() && !ForceDirectories(dir))
            throw std::runtime_error("cannot make folder " + dir);
        WriteBytes(path, bytes);
    }
}

namespace {

void ReadInto(const AnsiString& root, const AnsiString& rel, FileTree& tree)
{
    bool empty = true;
    for (const DirEntry& entry : DirectoryWalk(root + rel + "*")) {
        empty = false;
        const AnsiString key = rel + entry.Name + (entry.IsFolder() ? "\\" : "");
        // The reparse-point test comes before the folder test, so a junction is marked and never
        // walked into, which would otherwise read its target or loop.
        if (entry.IsReparsePoint())
            tree[key] = TreeLinkMark;
        else if (entry.IsFolder())
            ReadInto(root, key, tree);
        else
            tree[key] = ReadBytes(root + key);
    }
    // The root itself never gets a key, so a missing or empty root gives an empty tree.
    if (empty && !rel.empty())
        tree[rel] = "";
}

} // namespace

FileTree ReadFileTree(const AnsiString& root)
{
    FileTree tree;
    ReadInto(root, "", tree);
    return tree;
}
