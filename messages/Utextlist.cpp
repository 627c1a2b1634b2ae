/*
 * Formats report captions, splits delimited texts into a TStringList, and empties TList containers
 * of raw items. The list helpers take their container by reference and change it in place.
 */
#include "messages/Utextlist.h"

#include "datafiles/Qirconst.h"

namespace {

constexpr size_t kLine = size_t(LenSKey);
constexpr size_t kCaptionField = 30; // a caption's place before its tail
constexpr size_t kCaptionPad = 24;

} // namespace

AnsiString CutString(const AnsiString& text, const AnsiString& tail)
{
    if (tail.empty())
        return text.substr(0, kLine);
    // A text shorter than 6 characters stays under 30 characters even after padding, so its tail
    // starts earlier: "Total" gives 29 characters before the tail.
    AnsiString line = (text + AnsiString(kCaptionPad, ' ')).substr(0, kCaptionField) + tail;
    if (line.size() <= kLine)
        return line;
    line.resize(kLine);
    // find_last_of looks for either a comma or a blank, not for the two-character pair.
    size_t cut = line.find_last_of(", ");
    // Without a comma or blank the line is cut hard rather than lost.
    if (cut != AnsiString::npos)
        line.resize(cut + 1);
    return line;
}

int CrtStringList(TStringList& list, const AnsiString& text, char separator)
{
    if (text.empty())
        return 0;
    AnsiString lines;
    // Each separator becomes CR LF, so SetText does the splitting. A CR LF is added at the end
    // when the text does not end in a separator, so every piece ends the same way.
    for (char c : text)
        if (c == separator)
            lines += "\r\n";
        else
            lines += c;
    if (text.back() != separator)
        lines += "\r\n";
    list.SetText(lines);
    return list.Count();
}

void DeleteList(std::unique_ptr<TList>& list, bool freeList, const std::function<bool(void*)>& freeItem)
{
    if (!list)
        return;
    for (void*& item : *list) {
        if (freeItem)
            freeItem(item);
        item = nullptr;
    }
    if (freeList)
        list.reset();
    else
        list->clear();
}
