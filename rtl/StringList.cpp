/*
 * Implements TStringList over a vector of text and value items; the file routines read or write
 * the whole text at once and turn any Exception from the stream into false.
 */
#include "rtl/StringList.h"

#include "rtl/Exception.h"
#include "rtl/FileStream.h"
#include "rtl/StrUtils.h"

#include <algorithm>

int TStringList::AddObject(const AnsiString& s, intptr_t obj)
{
    items_.push_back({s, obj});
    return Count() - 1;
}

void TStringList::Insert(int index, const AnsiString& s, intptr_t obj)
{
    // An index out of range goes to the nearer end: -3 inserts first, Count() + 5 appends.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, Item{s, obj});
}

// index must name an existing item.
void TStringList::Delete(int index) { items_.erase(items_.begin() + index); }

int TStringList::IndexOf(const AnsiString& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(items_[size_t(i)].Text, s))
            return i;
    return -1;
}

void TStringList::Sort()
{
    // The order of the upper-cased texts, byte by byte, without making them.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        // Bytes compare unsigned after UpCase1251, so Cyrillic letters sort after ASCII and a text
        // sorts before its longer continuations.
        return std::lexicographical_compare(a.Text.begin(), a.Text.end(), b.Text.begin(), b.Text.end(),
                                            [](char x, char y) {
                                                return uint8_t(UpCase1251(x)) < uint8_t(UpCase1251(y));
                                            });
    });
}

AnsiString TStringList::Text() const
{
    AnsiString out;
    for (const Item& item : items_) {
        out += item.Text;
        out += "\r\n";
    }
    return out;
}

void TStringList::SetText(const AnsiString& text)
{
    items_.clear();
    // Replaces all items; every line gets the value 0.
    for (AnsiString& line : SplitLines(text))
        items_.push_back({std::move(line), 0});
}

bool TStringList::SaveToFile(const AnsiString& fileName) const
{
    try {
        TFileStream stream(fileName, fmCreate);
        AnsiString text = Text();
        stream.WriteBuffer(text.data(), text.size());
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TStringList::LoadFromFile(const AnsiString& fileName)
{
    try {
        TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
        // The buffer is sized to the whole file and filled in one read; a final line break leaves
        // no empty item.
        AnsiString text(size_t(stream.Size()), '\0');
        stream.ReadBuffer(text.data(), text.size());
        SetText(text);
        return true;
    } catch (const Exception&) {
        return false;
    }
}
