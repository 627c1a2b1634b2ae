#include "FileTree.h"

#include "TempFolder.h"
#include "rtl/FileUtils.h"

#include <stdexcept>
#include <windows.h>

void WriteFileTree(const AnsiString& root, const FileTree& tree)
{
    for (const auto& [name, bytes] : tree) {
        AnsiString path = root + name;
        if (!name.empty() && name.back() == '\\') {
            if (!ForceDirectories(path))
                throw std::runtime_error("cannot make folder " + path);
            continue;
        }
        AnsiString dir = ExtractFileDir(path);
        if (!dir.empty() && !ForceDirectories(dir))
            throw std::runtime_error("cannot make folder " + dir);
        WriteBytes(path, bytes);
    }
}

namespace {

void ReadInto(const AnsiString& root, const AnsiString& rel, FileTree& tree)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(ToWide(root + rel + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    bool empty = true;
    do {
        AnsiString name = ToAnsi(data.cFileName);
        if (name == "." || name == "..")
            continue;
        empty = false;
        bool folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        AnsiString key = rel + name + (folder ? "\\" : "");
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            tree[key] = TreeLinkMark;
        else if (folder)
            ReadInto(root, key, tree);
        else
            tree[key] = ReadBytes(root + key);
    } while (FindNextFileW(find, &data));
    FindClose(find);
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
