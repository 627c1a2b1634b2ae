#pragma once
// A list of 8-bit texts, each with an associated value (an object pointer or
// a number), as the framework's string list.
#include "rtl/AnsiString.h"

#include <cstdint>
#include <vector>

class TStringList {
public:
    struct Item {
        AnsiString Text;
        intptr_t Object = 0;
    };

    int Count() const { return int(items_.size()); }
    const AnsiString& operator[](int i) const { return items_.at(size_t(i)).Text; }
    const AnsiString& Strings(int i) const { return items_.at(size_t(i)).Text; }
    void SetString(int i, const AnsiString& s) { items_.at(size_t(i)).Text = s; }
    intptr_t Objects(int i) const { return items_.at(size_t(i)).Object; }
    void SetObject(int i, intptr_t obj) { items_.at(size_t(i)).Object = obj; }

    int Add(const AnsiString& s) { return AddObject(s, 0); }
    int AddObject(const AnsiString& s, intptr_t obj);
    void Insert(int index, const AnsiString& s, intptr_t obj = 0);
    void Delete(int index);
    void Clear() { items_.clear(); }
    // Case-insensitive by code page 1251, as the framework's default.
    int IndexOf(const AnsiString& s) const;
    // Sorts by the texts, case-insensitively; equal texts keep their order.
    void Sort();

    // The lines joined, each followed by CR LF; and split again at CR LF, CR or LF.
    AnsiString Text() const;
    void SetText(const AnsiString& text);

    // 8-bit text with CR LF after each line, no signature; replaces the file.
    bool SaveToFile(const AnsiString& fileName) const;
    bool LoadFromFile(const AnsiString& fileName);

    const std::vector<Item>& Items() const { return items_; }

private:
    std::vector<Item> items_;
};
