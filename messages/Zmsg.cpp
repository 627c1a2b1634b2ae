/*
 * Builds the library's numbered messages and raises them as exceptions. creat_msg turns a number
 * and a string of arguments into text: numbers 1 to 41 use built-in bilingual templates cut to the
 * configured language, a few free-text numbers take the first argument as the whole text, and
 * numbers from 99 come from string resources or from message records read through Boib. Arguments
 * replace the "$" signs in order. FindMsgRecord scans a group for a record, and Decode, shared by
 * every loader, unpacks it.
 */
#include "messages/Zmsg.h"

#include "datafiles/Dcfg.h"
#include "datafiles/Dwfile.h"
#include "datafiles/Zcomp_var.h"
#include "messages/Utslang.h"
#include "rtl/Exception.h"
#include "rtl/LittleEndian.h"
#include "rtl/StrUtils.h"
#include "rtl/SysError.h"

#include <exception>
#include <utility>
#include <vector>
#include <windows.h>

// For numbers from 99 only, this chooses the program's string resources over the Boib records.
bool bLoadMsgFromRC = false;

namespace {

// The built-in templates, character for character as the package has them
// (Latin i and p inside some words, double and trailing blanks included).
const char* const Templates[MsgTemplateCount] = {
    "$",
    /*  1 */ "\x04" "Файл $ не существует" "\x05" "Файл $ не iснує",
    /*  2 */ "\x04" "Ошибка при открытии файла $" "\x05" "Помилка при вiдкриттi файлу $",
    /*  3 */ "\x04" "Ошибка при создании файла $" "\x05" "Помилка при створеннi файлу $",
    /*  4 */ "\x04" "Буфер отсутствует в списке" "\x05" "Буфер вiдсутнiй у списку",
    /*  5 */ "\x04" "Ошибка при записи в файл $" "\x05" "Помилка при запису у файл $",
    /*  6 */ "\x04" "Не задано имя файла $" "\x05" "Не задано iм'я файлу $",
    /*  7 */ "\x04" "Заданный псевдоним $ отсутствует в списке псевдонимов" "\x05" "Заданий псевдонiм $ вiдсутнiй у списку псевдонiмiв",
    /*  8 */ "\x04" "Попытка обновления удаленой записи в файле $  " "\x05" "Спроба оновлення видаленого запису у файлi $",
    /*  9 */ "\x04" "Прочитана запись нулевой длины из файла $ адрес записи $" "\x05" "Прочитано запис нульової довжини з файлу $ адрес запису $",
    /* 10 */ "\x04" "В файле $ неверно задан адрес следующей записи $" "\x05" "У файлi $ неправильно задана адреса наступного запису $",
    /* 11 */ "\x04" "В файле $ длина записи ( $ ) превышает допустимую $  адрес записи $" "\x05" "У файлi $ довжина запису ( $ ) перевищує припустиму $ адрес запису $",
    /* 12 */ "\x04" "Контрольная сумма файла $ не совпадает с эталонной" "\x05" "Контрольна сума файлу $ не збiгається з еталонною",
    /* 13 */ "\x04" "Недопустимые размеры экрана ($ x $)" "\x05" "Недопустимі розміри екрану ($ x $)",
    /* 14 */ "\x04" "Указанный путь не существует" "\x05" "Зазначений шлях не iснує",
    /* 15 */ "\x04" "Попытка выполнить операцию с файлом для неоткрытого файла" "\x05" "Спроба виконати операцію з файлом для невідкритого файлу",
    /* 16 */ "\x04" "Несоответствие длин при перезаписи.#(Физический файл $)" "\x05" "Невiдповiднiсть довжин при перезапису.#(Фiзичний файл $)",
    /* 17 */ "\x04" "Попытка чтения из файла для записи.#(Физический файл $)" "\x05" "Спроба читання з файлу для запису.#(Фiзичний файл $)",
    /* 18 */ "\x04" "Попытка записи в файл для чтения.#(Физический файл $)" "\x05" "Спроба запису у файл для читання.#(Фiзичний файл $)",
    /* 19 */ "\x04" "Некорректно заданий поисковый образ#$" "\x05" "Некоректно заданий пошуковий образ#$",
    /* 20 */ "\x04" "Удаление файла $ не выполнено" "\x05" "Видалення файлу $ не виконано",
    /* 21 */ "\x04" "Ошибка при позиционировании в файле $" "\x05" "Помилка при позицiонуваннi у файлi $",
    /* 22 */ "\x04" "Последний символ числа не может быть разделителем целой и дробной частей" "\x05" "Останнiй символ числа не може бути роздiльником цiлої i дробової частин",
    /* 23 */ "\x04" "Недопустимый символ операции" "\x05" "Неприпустимий символ операцiї",
    /* 24 */ "\x04" "Отсутствует открывающая скобка" "\x05" "Вiдсутня вiдкриваюча дужка",
    /* 25 */ "\x04" "Отсутствует закрывающая скобка" "\x05" "Вiдсутня закриваюча дужка",
    /* 26 */ "\x04" "Ошибка в записи числа" "\x05" "Помилка в запису числа",
    /* 27 */ "\x04" "Деление на ноль" "\x05" "Дiлення на нуль",
    /* 28 */ "\x04" "Возведения нуля в нулевую степень при определении $" "\x05" "Пiднесення нуля до нульового степеня при визначеннi $",
    /* 29 */ "\x04" "Возведение отрицательного числа в дробную степень при определении $" "\x05" "Пiднесення вiд'ємного числа до дробового степеня при визначеннi $",
    /* 30 */ "\x04" "Метод не соответствует типу логического файла. Файл $" "\x05" "Метод не вiдповiдає типу логiчного файлу. Файл $",
    /* 31 */ "\x04" "Неопределенный идентификатор $" "\x05" "Невизначений iдентифiкатор $",
    /* 32 */ "\x04" "Папка $ не существует" "\x05" "Папка $ не iснує",
    /* 33 */ "\x04" "Файл  $ не соответствует текущей pедакции комплекса - $" "\x05" "Файл  $ не вiдповiдає поточнiй редакцiї комплексу - $",
    /* 34 */ "\x04" "Файлы  $ не соответствуют текущей pедакции комплекса - $" "\x05" "Файли  $ не вiдповiдають поточнiй редакцiї комплексу - $",
    /* 35 */ "\x04" "Ошибка в записи переменной" "\x05" "Помилка в запису змiнної",
    /* 36 */ "\x04" "Идентификатор должен начинаться с буквы" "\x05" "Iдентифiкатор повинен починатись з букви",
    /* 37 */ "\x04" "Недопустимое использование функции S" "\x05" "Неприпустиме використання функцiї S",
    /* 38 */ "\x04" "Были ошибки в задании промежутков функции выбор (S)" "\x05" "Були помилки в завданнi промiжкiв функцiї вибiр (S)",
    /* 39 */ "\x04" " $ с таким номером уже существует" "\x05" " $ з таким номером вже iснує",
    /* 40 */ "\x04" "Логический файл $ файла $ уже открыт" "\x05" " Логічний файл $ файлу $ вже відкрито",
    /* 41 */ "\x04" "Знаки арифметических операций следуют подряд" "\x05" "Ознаки арифметичних операцій слідують підряд",
};

// Each of these numbers maps to the template "$", so the first argument becomes the whole message.
constexpr int FreeTextNumbers[] = {MsgChangeStands, 99, 1099, 2099};

// Splits at "|", CR and LF (CR LF once); a separator at the very end gives
// no empty last argument.
std::vector<AnsiString> SplitArgs(const AnsiString& args)
{
    // Example: "a|b\r\nc|" gives a, b and c; "a||b" gives a, an empty argument and b; an empty
    // text gives no arguments.
    std::vector<AnsiString> list;
    size_t start = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        char c = args[i];
        if (c != '|' && c != '\r' && c != '\n')
            continue;
        list.push_back(args.substr(start, i - start));
        if (c == '\r' && i + 1 < args.size() && args[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < args.size())
        list.push_back(args.substr(start));
    return list;
}

// Offsets of a message record's data.
constexpr size_t OfsKind = 0;
// Record layout: byte 0 the kind, bytes 1-2 the message number, bytes 3-4 the first text's length,
// the first text, then two bytes of the second text's length and the second text; the numbers are
// little-endian.
constexpr size_t OfsNumber = 1;
constexpr size_t OfsLen1 = 3;
constexpr size_t OfsText1 = 5;

struct MsgFields {
    uint8_t Kind = 0;
    AnsiString Text1, Text2;
};

// Every length is checked against the record's own length.
bool Decode(const WRec& rec, MsgFields& f)
{
    const char* d = rec.data;
    // The usable size is the smaller of the stored length and the buffer's capacity, so a length
    // field larger than the buffer cannot lead the reads past it.
    const size_t size = rec.len <= rec.Capacity() ? rec.len : size_t(rec.Capacity());
    if (size < OfsText1)
        return false;
    size_t len1 = LeU16(d + OfsLen1);
    // Each subtraction from size happens only after size is known to be at least as large, so none
    // can wrap; with size 9 and len1 2, the second length sits at bytes 7-8 and only len2 0
    // passes.
    if (len1 > size - OfsText1)
        return false;
    size_t ofsLen2 = OfsText1 + len1;
    if (size - ofsLen2 < 2)
        return false;
    size_t len2 = LeU16(d + ofsLen2);
    size_t ofsText2 = ofsLen2 + 2;
    if (len2 > size - ofsText2)
        return false;
    // Fields are written only after every check has passed, so a failed decode leaves f unchanged.
    f.Kind = uint8_t(d[OfsKind]);
    f.Text1.assign(d + OfsText1, len1);
    f.Text2.assign(d + ofsText2, len2);
    return true;
}

bool FindWholeMsg(int group, int n, MsgFields& f)
{
    WRec rec;
    // Only the first record with the number is decoded; if it is malformed, the lookup fails
    // without trying later records.
    return FindMsgRecord(group, &rec, n) && Decode(rec, f);
}

} // namespace

const char* MsgTemplate(int n)
{
    return n >= 0 && n < MsgTemplateCount ? Templates[n] : nullptr;
}

void SetError(const AnsiString& args, int number) { throw Exception(args, number); }

void OutSystemError(const AnsiString& text)
{
    // The code is read before anything else runs, because the calls that build the text may change
    // it.
    const DWORD code = GetLastError();
    AnsiString sys = SysErrorMessage(code) + "[Win=" + IntToHex(code, 8) + "]";
    // With no text of its own, the system message is the whole text; otherwise it follows the text
    // inside "#(...)".
    Exception e(text.empty() ? sys : text + "#(" + sys + ")", 99);
    // The catcher reads the code too (OutUnDefError shows its text): set it
    // back after the calls that made the message, and after the run time
    // has set up its exception data, which the process's first throw would
    // do in between (the locks it creates then clear the code).
    [[maybe_unused]] volatile int pending = std::uncaught_exceptions();
    SetLastError(code);
    throw std::move(e);
}

AnsiString creat_msg(const AnsiString& args, int n)
{
    // Number 0 returns the arguments unchanged, without splitting them.
    if (n == 0)
        return args;
    std::vector<AnsiString> list = SplitArgs(args);

    AnsiString text;
    const char* tmpl = nullptr;
    // Negative numbers, and numbers 42 to 98 that are not free-text numbers, find no text and fall
    // to the missing-text notice.
    if (n > 0 && n < 99)
        tmpl = MsgTemplate(n); // null from 42 on: a missing text
    for (int free : FreeTextNumbers)
        if (n == free)
            tmpl = Templates[0];
    if (tmpl)
        text = GetTextLang(TagLangFromCfg(Cfg.Lang()), tmpl, 0);
    else if (n >= 99)
        text = bLoadMsgFromRC ? ResourceText(n) : LoadMsgFromBoib(n, MsgGroupTexts);

    // The notice gets one "$" per argument, and each "$" then becomes " $", so the arguments
    // follow "##" separated by blanks: with a and b, it ends in "## a b".
    if (text.empty()) {
        text = "Ошибка. Текст сообщения №" + IntToStr(n) + " отсутствует в ресурсах программы";
        if (!list.empty()) {
            text += "##" + AnsiString(list.size(), '$');
            text = StringReplaceAll(text, "$", " $");
        }
    }
    // Each argument takes the first remaining "$", searching from the start, so a "$" inside an
    // argument is taken by the next one; arguments beyond the last "$" are dropped, and leftover
    // signs become blanks below.
    for (const AnsiString& arg : list) {
        size_t pos = text.find('$');
        if (pos == AnsiString::npos)
            break;
        text.replace(pos, 1, arg);
    }
    for (char& c : text)
        if (c == '$')
            c = ' ';
    return text;
}

bool FindMsgRecord(int group, WRec* rec, int n)
{
    // Records are read one by one after the group is opened; a record needs at least three bytes
    // to carry a number, and shorter ones are passed over.
    if (!Boib || !rec)
        return false;
    Boib->WOpen_file(static_cast<unsigned long>(group));
    while (Boib->WRead(rec))
        if (rec->len >= OfsNumber + 2 && int(LeU16(rec->data + OfsNumber)) == n)
            return true;
    return false;
}

AnsiString ReadMsgRecord(const WRec* rec, AnsiString* text2, char* kind, bool* whole)
{
    MsgFields f;
    // A failed decode still fills the outputs, with empty texts and kind 0, and reports false
    // through whole.
    bool ok = rec && Decode(*rec, f);
    if (whole)
        *whole = ok;
    if (kind)
        *kind = char(f.Kind);
    if (text2)
        *text2 = f.Text2;
    return f.Text1;
}

AnsiString LoadMsgFromBoib(int n, int group)
{
    MsgFields f;
    // A missing record and a malformed one both give an empty text.
    return FindWholeMsg(group, n, f) ? f.Text1 : AnsiString();
}

MsgLoad LoadMsgCen2(int n, bool flag, int& len1, char* buf1, int cap1, int& len2, char* buf2, int cap2,
                    unsigned char& kind)
{
    MsgFields f;
    if (!FindWholeMsg(MsgGroupCen2, n, f))
        return MsgLoad::NotFound;
    // The lengths and the kind are set before the size check, so a TooLong result tells the caller
    // how large the buffers must be; each needs one more character for the zero byte.
    len1 = int(f.Text1.size());
    len2 = int(f.Text2.size());
    kind = f.Kind;
    if (!buf1 || !buf2 || cap1 < len1 + 1 || cap2 < len2 + 1)
        return MsgLoad::TooLong;
    f.Text1.copy(buf1, f.Text1.size());
    buf1[len1] = '\0';
    f.Text2.copy(buf2, f.Text2.size());
    buf2[len2] = '\0';
    return MsgLoad::Found;
}
