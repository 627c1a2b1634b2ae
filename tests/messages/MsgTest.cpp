// Built-in message texts, message formatting and the numbered exceptions.
#include "messages/Zmsg.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"
#include "tests/support/MsgSource.h"
#include "tests/support/ProcessDriver.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <windows.h>

namespace {

// The built-in templates, Russian and Ukrainian half, character for character.
struct TemplateRow { int n; const char* rus; const char* ukr; };
// Each row holds a number and its Russian and Ukrainian text. MsgTemplate(n) must equal 0x04, the
// Russian text, 0x05, then the Ukrainian text, byte for byte, so blanks and letter forms in these
// strings matter.
const TemplateRow Listed[] = {
    {1, "Файл $ не существует", "Файл $ не iснує"},
    {2, "Ошибка при открытии файла $", "Помилка при вiдкриттi файлу $"},
    {3, "Ошибка при создании файла $", "Помилка при створеннi файлу $"},
    {4, "Буфер отсутствует в списке", "Буфер вiдсутнiй у списку"},
    {5, "Ошибка при записи в файл $", "Помилка при запису у файл $"},
    {6, "Не задано имя файла $", "Не задано iм'я файлу $"},
    {7, "Заданный псевдоним $ отсутствует в списке псевдонимов", "Заданий псевдонiм $ вiдсутнiй у списку псевдонiмiв"},
    {8, "Попытка обновления удаленой записи в файле $  ", "Спроба оновлення видаленого запису у файлi $"},
    {9, "Прочитана запись нулевой длины из файла $ адрес записи $", "Прочитано запис нульової довжини з файлу $ адрес запису $"},
    {10, "В файле $ неверно задан адрес следующей записи $", "У файлi $ неправильно задана адреса наступного запису $"},
    {11, "В файле $ длина записи ( $ ) превышает допустимую $  адрес записи $", "У файлi $ довжина запису ( $ ) перевищує припустиму $ адрес запису $"},
    {12, "Контрольная сумма файла $ не совпадает с эталонной", "Контрольна сума файлу $ не збiгається з еталонною"},
    {13, "Недопустимые размеры экрана ($ x $)", "Недопустимі розміри екрану ($ x $)"},
    {14, "Указанный путь не существует", "Зазначений шлях не iснує"},
    {15, "Попытка выполнить операцию с файлом для неоткрытого файла", "Спроба виконати операцію з файлом для невідкритого файлу"},
    {16, "Несоответствие длин при перезаписи.#(Физический файл $)", "Невiдповiднiсть довжин при перезапису.#(Фiзичний файл $)"},
    {17, "Попытка чтения из файла для записи.#(Физический файл $)", "Спроба читання з файлу для запису.#(Фiзичний файл $)"},
    {18, "Попытка записи в файл для чтения.#(Физический файл $)", "Спроба запису у файл для читання.#(Фiзичний файл $)"},
    {19, "Некорректно заданий поисковый образ#$", "Некоректно заданий пошуковий образ#$"},
    {20, "Удаление файла $ не выполнено", "Видалення файлу $ не виконано"},
    {21, "Ошибка при позиционировании в файле $", "Помилка при позицiонуваннi у файлi $"},
    {22, "Последний символ числа не может быть разделителем целой и дробной частей", "Останнiй символ числа не може бути роздiльником цiлої i дробової частин"},
    {23, "Недопустимый символ операции", "Неприпустимий символ операцiї"},
    {24, "Отсутствует открывающая скобка", "Вiдсутня вiдкриваюча дужка"},
    {25, "Отсутствует закрывающая скобка", "Вiдсутня закриваюча дужка"},
    {26, "Ошибка в записи числа", "Помилка в запису числа"},
    {27, "Деление на ноль", "Дiлення на нуль"},
    {28, "Возведения нуля в нулевую степень при определении $", "Пiднесення нуля до нульового степеня при визначеннi $"},
    {29, "Возведение отрицательного числа в дробную степень при определении $", "Пiднесення вiд'ємного числа до дробового степеня при визначеннi $"},
    {30, "Метод не соответствует типу логического файла. Файл $", "Метод не вiдповiдає типу логiчного файлу. Файл $"},
    {31, "Неопределенный идентификатор $", "Невизначений iдентифiкатор $"},
    {32, "Папка $ не существует", "Папка $ не iснує"},
    {33, "Файл  $ не соответствует текущей pедакции комплекса - $", "Файл  $ не вiдповiдає поточнiй редакцiї комплексу - $"},
    {34, "Файлы  $ не соответствуют текущей pедакции комплекса - $", "Файли  $ не вiдповiдають поточнiй редакцiї комплексу - $"},
    {35, "Ошибка в записи переменной", "Помилка в запису змiнної"},
    {36, "Идентификатор должен начинаться с буквы", "Iдентифiкатор повинен починатись з букви"},
    {37, "Недопустимое использование функции S", "Неприпустиме використання функцiї S"},
    {38, "Были ошибки в задании промежутков функции выбор (S)", "Були помилки в завданнi промiжкiв функцiї вибiр (S)"},
    {39, " $ с таким номером уже существует", " $ з таким номером вже iснує"},
    {40, "Логический файл $ файла $ уже открыт", " Логічний файл $ файлу $ вже відкрито"},
    {41, "Знаки арифметических операций следуют подряд", "Ознаки арифметичних операцій слідують підряд"},
};

// The text for a number that has none is Missing, the number and MissingEnd, followed by "## " and
// the arguments when there are any.
const AnsiString Missing = "Ошибка. Текст сообщения №";
const AnsiString MissingEnd = " отсутствует в ресурсах программы";

} // namespace

TEST(MsgTemplates, EveryTemplateIsTheListedBytes)
{
    // Exactly 41 templates exist; number 0 is a bare "$", and 42 and -1 have none.
    ASSERT_EQ(std::size(Listed), 41u);
    EXPECT_STREQ(MsgTemplate(0), "$");
    for (const TemplateRow& row : Listed) {
        AnsiString want(1, '\x04');
        want += row.rus;
        want += '\x05';
        want += row.ukr;
        ASSERT_NE(MsgTemplate(row.n), nullptr) << row.n;
        EXPECT_EQ(AnsiString(MsgTemplate(row.n)), want) << "template " << row.n;
    }
    EXPECT_EQ(MsgTemplate(42), nullptr);
    EXPECT_EQ(MsgTemplate(-1), nullptr);
}

TEST(MsgTemplates, LatinLettersAndBlanksStayWhereTheyAre)
{
    // The letters the package spells with Latin i and p, as bytes.
    EXPECT_NE(AnsiString(MsgTemplate(1)).find("\xED\xE5 iсн"), AnsiString::npos); // "не iснує", Latin i 0x69
    EXPECT_EQ(AnsiString(MsgTemplate(1)).find("\xB3"), AnsiString::npos);        // no Cyrillic і there
    EXPECT_NE(AnsiString(MsgTemplate(13)).find("\xB3"), AnsiString::npos);       // template 13 has the Cyrillic one
    EXPECT_NE(AnsiString(MsgTemplate(33)).find(" p\xE5\xE4\xE0\xEA"), AnsiString::npos); // "pедакции", Latin p 0x70
    EXPECT_NE(AnsiString(MsgTemplate(34)).find(" p\xE5\xE4\xE0\xEA"), AnsiString::npos);
    EXPECT_NE(AnsiString(MsgTemplate(8)).find("$  \x05"), AnsiString::npos); // trailing double blank
    // Template 39's Russian half starts with a blank before the "$", and template 40's Ukrainian
    // half starts with a blank.
    EXPECT_EQ(AnsiString(MsgTemplate(39)).substr(0, 3), "\x04 $");
    EXPECT_NE(AnsiString(MsgTemplate(40)).find("\x05 "), AnsiString::npos);
}

TEST(CreatMsg, CasesByNumberAndLanguage)
{
    // No message file is set and language 1 is selected; each case then sets its own language in
    // an inner scope.
    MsgScope scope(nullptr, 1);
    struct Case { int lang; AnsiString args; int n; AnsiString want; };
    // Language 0 picks Ukrainian and any other byte picks Russian. Arguments split on '|' fill
    // each "$" in turn, and a missing one leaves a blank: "640" alone gives "(640 x  )". A "$"
    // inside an argument is filled too: "p$q|r" gives "prq". Free-text numbers keep the first
    // argument up to its line break.
    const Case cases[] = {
        {1, "a|b", 0, "a|b"},
        {1, "x$y", 0, "x$y"},
        {1, "x.dat", 1, "Файл x.dat не существует"},
        {0, "x.dat", 1, "Файл x.dat не iснує"},
        {2, "x.dat", 1, "Файл x.dat не существует"},   // any non-zero byte is Russian
        {255, "x.dat", 1, "Файл x.dat не существует"},
        {1, "640|480", 13, "Недопустимые размеры экрана (640 x 480)"},
        {1, "640", 13, "Недопустимые размеры экрана (640 x  )"},
        {1, "", 4, "Буфер отсутствует в списке"},
        {1, "a|b|c", 99, "a"},
        {1, "a|b|c", 98, "a"}, // the record files' own: a change that stands
        {1, "a|b|c", 1099, "a"},
        {0, "a|b|c", 2099, "a"},
        {1, "p$q|r", 1, "Файл prq не существует"},
        {1, "a\r\nb|c", 99, "a"},
        {1, "f|a\r\nb", 16, "Несоответствие длин при перезаписи.#(Физический файл f)"},
        {1, "", 99, " "}, // the "$" left over becomes a blank
        {1, "", 1, "Файл   не существует"},
        {1, "a||b", 11, "В файле a длина записи (  ) превышает допустимую b  адрес записи  "},
        {0, "n", 39, " n з таким номером вже iснує"},
        {1, "a|b", 40, "Логический файл a файла b уже открыт"},
        {0, "a|b", 40, " Логічний файл a файлу b вже відкрито"},
    };
    for (const Case& c : cases) {
        MsgScope lang(nullptr, uint8_t(c.lang));
        EXPECT_EQ(creat_msg(c.args, c.n), c.want) << "n " << c.n << " lang " << c.lang;
    }
}

TEST(CreatMsg, MissingTextCarriesTheArgumentsBelow)
{
    MsgScope scope(nullptr, 1);
    struct Case { AnsiString args; int n; AnsiString want; };
    // Arguments follow the missing text after "## ", joined by blanks, with empty ones dropped and
    // a line break turned into a blank. With no arguments the "##" part is left off. 999, 3099 and
    // numbers past the templates all land here.
    const Case cases[] = {
        {"x", 5000, Missing + "5000" + MissingEnd + "## x"},
        {"", 5000, Missing + "5000" + MissingEnd},
        {"a|b", 999, Missing + "999" + MissingEnd + "## a b"},
        {"a|", 999, Missing + "999" + MissingEnd + "## a"},
        {"a\nb", 3099, Missing + "3099" + MissingEnd + "## a b"},
        // Numbers without a template are missing texts, not reads past the table.
        {"x", 42, Missing + "42" + MissingEnd + "## x"},
        {"", 97, Missing + "97" + MissingEnd},
        {"x", -1, Missing + "-1" + MissingEnd + "## x"},
        {"", -5000, Missing + "-5000" + MissingEnd},
    };
    for (const Case& c : cases)
        EXPECT_EQ(creat_msg(c.args, c.n), c.want) << c.n;
}

TEST(CreatMsg, TextsFromTheMessageFile)
{
    TempFolder dir;
    MsgFileWriter writer;
    // Only the first text of a record is formatted: "a|b|c" fills its two "$" with a and b. The
    // first record with a number wins over a later one. A record whose first text is empty counts
    // as missing.
    writer.Add(MsgGroupTexts, MsgRecordBytes(0, 777, "Первый $ и $", "второй"));
    writer.Add(MsgGroupTexts, MsgRecordBytes(0, 999, "Уже показано", ""));
    writer.Add(MsgGroupTexts, MsgRecordBytes(0, 777, "Не этот", ""));
    writer.Add(MsgGroupTexts, MsgRecordBytes(0, 1012, "\x04рус\x05укр", ""));
    writer.Add(MsgGroupTexts, MsgRecordBytes(0, 3000, "", "пусто"));
    auto file = writer.Open(dir / "boib.qir");
    // The file's texts give the same results in both languages.
    for (uint8_t lang : {0, 1}) {
        MsgScope scope(file.get(), lang);
        EXPECT_EQ(creat_msg("a|b|c", 777), "Первый a и b");
        EXPECT_EQ(creat_msg("", 999), "Уже показано");
        // No language selection on the file's texts: both halves, in either language.
        EXPECT_EQ(creat_msg("", 1012), "\x04рус\x05укр") << int(lang);
        EXPECT_EQ(creat_msg("", 3000), Missing + "3000" + MissingEnd);
        EXPECT_EQ(creat_msg("", 778), Missing + "778" + MissingEnd);
        // 777 + 65536 shares the low 16 bits with 777 and must not match.
        EXPECT_EQ(creat_msg("", 777 + 65536), Missing + "66313" + MissingEnd);
    }
}

TEST(CreatMsg, AMessageFileWithoutTheGroupRaises)
{
    TempFolder dir;
    MsgFileWriter writer;
    // The file holds only group 3. Looking up a number in the texts group then raises an exception
    // with HelpContext 0 whose message names the file.
    writer.Add(3, MsgRecordBytes(0, 5000, "x", ""));
    auto file = writer.Open(dir / "boib.qir");
    MsgScope scope(file.get(), 1);
    auto e = Raised([] { creat_msg("", 5000); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->HelpContext, 0);
    EXPECT_EQ(e->Message, "Для файла " + dir / "boib.qir" + " неверен номер лог. файла 1420");
}

TEST(CreatMsg, StringResourcesWhenSwitchedOn)
{
    MsgScope scope(nullptr, 1);
    // bLoadMsgFromRC makes creat_msg read texts from the string resources. 777 and 70000 are not
    // there, and free-text numbers such as 99 are still not looked up.
    bLoadMsgFromRC = true;
    EXPECT_EQ(creat_msg("", 1004), "Подготовка"); // resources/strings.rc
    EXPECT_EQ(creat_msg("x", 777), Missing + "777" + MissingEnd + "## x");
    EXPECT_EQ(creat_msg("", 70000), Missing + "70000" + MissingEnd);
    EXPECT_EQ(creat_msg("a|b", 99), "a");
}

TEST(MsgFile, RecordsAreBoundedByTheirLength)
{
    TempFolder dir;
    // The record is cut at several points: the second text short by one byte, one byte after the
    // first text, inside the first text, after the number, and after the kind. The handmade record
    // claims a first text longer than the bytes that follow it.
    AnsiString whole = MsgRecordBytes(7, 500, "один", "два");
    struct Case { const char* what; AnsiString data; bool found; };
    const Case cases[] = {
        {"whole", whole, true},
        {"text 2 cut", whole.substr(0, whole.size() - 1), false},
        {"no second length", whole.substr(0, 5 + 4 + 1), false},
        {"text 1 cut", whole.substr(0, 6), false},
        {"number only", whole.substr(0, 3), false},
        {"kind only", whole.substr(0, 1), false},
        {"text 1 longer than the record", AnsiString("\x00\xF4\x01\xFF\xFF" "ab\x00\x00", 9), false},
    };
    for (const Case& c : cases) {
        MsgFileWriter writer;
        writer.Add(MsgGroupTexts, c.data);
        writer.Add(MsgGroupTexts, MsgRecordBytes(0, 501, "дальше", ""));
        auto file = writer.Open(dir / "boib.qir");
        MsgScope scope(file.get(), 1);
        // A broken record gives an empty text, yet the next record, 501, is still found, so the
        // reader keeps its place in the group.
        EXPECT_EQ(LoadMsgFromBoib(500, MsgGroupTexts), c.found ? "один" : "") << c.what;
        EXPECT_EQ(LoadMsgFromBoib(501, MsgGroupTexts), "дальше") << c.what;

        WRec rec;
        file->WOpen_file(MsgGroupTexts);
        ASSERT_TRUE(file->WRead(&rec)) << c.what;
        AnsiString text2 = "old";
        char kind = 0;
        bool isWhole = !c.found;
        // isWhole starts as the opposite of the expected value, so it must be written. For broken
        // records text1 comes back empty.
        AnsiString text1 = ReadMsgRecord(&rec, &text2, &kind, &isWhole);
        EXPECT_EQ(isWhole, c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(text1, "один");
            EXPECT_EQ(text2, "два");
            EXPECT_EQ(kind, 7);
        } else {
            EXPECT_EQ(text1, "") << c.what;
        }
    }
}

TEST(MsgFile, FindMsgRecordStopsAtTheFirstMatch)
{
    TempFolder dir;
    MsgFileWriter writer;
    writer.Add(MsgGroupTexts, MsgRecordBytes(0, 1, "a", ""));
    writer.Add(MsgGroupTexts, MsgRecordBytes(0, 2, "b", ""));
    writer.Add(MsgGroupTexts, MsgRecordBytes(0, 3, "c", ""));
    writer.Add(MsgGroupTexts, MsgRecordBytes(0, 2, "second b", ""));
    auto file = writer.Open(dir / "boib.qir");
    MsgScope scope(file.get(), 1);
    WRec rec;
    EXPECT_TRUE(FindMsgRecord(MsgGroupTexts, &rec, 2));
    // The file position equals the second record's address in the group, so the search stopped at
    // the first 2 and never read "second b".
    EXPECT_EQ(file->Adr, writer.Addresses[MsgGroupTexts][1]); // read no further
    EXPECT_EQ(ReadMsgRecord(&rec, nullptr, nullptr), "b");
    EXPECT_FALSE(FindMsgRecord(MsgGroupTexts, &rec, 4));
    // No record has number -1. The group before the texts group exists but is empty, while a group
    // absent from the file raises an exception.
    EXPECT_FALSE(FindMsgRecord(MsgGroupTexts, &rec, -1));
    EXPECT_FALSE(FindMsgRecord(MsgGroupTexts - 1, &rec, 1)); // an empty group
    EXPECT_THROW(FindMsgRecord(MsgGroupCen2, &rec, 1), Exception);
    // With no message file set, the search reports nothing found and the load returns an empty
    // text instead of raising.
    Boib = nullptr;
    EXPECT_FALSE(FindMsgRecord(MsgGroupTexts, &rec, 2));
    EXPECT_EQ(LoadMsgFromBoib(2, MsgGroupTexts), "");
}

TEST(MsgFile, LoadMsgCen2FillsBuffersWithinTheirCapacity)
{
    TempFolder dir;
    MsgFileWriter writer;
    // Number 12 sits in both groups, but LoadMsgCen2 reads only MsgGroupCen2. For the absent 13 it
    // returns NotFound and leaves all outputs untouched.
    writer.Add(MsgGroupTexts, MsgRecordBytes(9, 12, "не та группа", ""));
    writer.Add(MsgGroupCen2, MsgRecordBytes(9, 12, "abc", "de"));
    auto file = writer.Open(dir / "boib.qir");
    MsgScope scope(file.get(), 1);

    int len1 = -1, len2 = -1;
    unsigned char kind = 0;
    char b1[8], b2[8];
    EXPECT_EQ(LoadMsgCen2(13, false, len1, b1, 8, len2, b2, 8, kind), MsgLoad::NotFound);
    EXPECT_EQ(len1, -1);
    EXPECT_EQ(len2, -1);
    EXPECT_EQ(kind, 0);

    // Capacities of 4 and 3 hold "abc" and "de" with their terminators. The lengths leave the
    // terminator out.
    EXPECT_EQ(LoadMsgCen2(12, true, len1, b1, 4, len2, b2, 3, kind), MsgLoad::Found);
    EXPECT_STREQ(b1, "abc");
    EXPECT_STREQ(b2, "de");
    EXPECT_EQ(len1, 3);
    EXPECT_EQ(len2, 2);
    EXPECT_EQ(kind, 9);

    std::fill(std::begin(b1), std::end(b1), 'z');
    std::fill(std::begin(b2), std::end(b2), 'z');
    len1 = len2 = -1;
    kind = 0;
    // A capacity of 3 leaves no room for the terminator after "abc", so the result is TooLong. The
    // lengths and kind are still reported, and neither buffer is written. A 2-byte second buffer,
    // or no buffers at all, gives TooLong as well.
    EXPECT_EQ(LoadMsgCen2(12, false, len1, b1, 3, len2, b2, 8, kind), MsgLoad::TooLong);
    EXPECT_EQ(len1, 3);
    EXPECT_EQ(len2, 2);
    EXPECT_EQ(kind, 9);
    EXPECT_EQ(b1[0], 'z');
    EXPECT_EQ(b2[0], 'z');
    EXPECT_EQ(LoadMsgCen2(12, false, len1, b1, 8, len2, b2, 2, kind), MsgLoad::TooLong);
    EXPECT_EQ(LoadMsgCen2(12, false, len1, nullptr, 0, len2, nullptr, 0, kind), MsgLoad::TooLong);
}

TEST(Raise, SetErrorRaisesTheNumberAndTheArguments)
{
    try {
        // SetError must throw, with the arguments in Message and the number in HelpContext;
        // returning falls through to FAIL.
        SetError("a|b", 7);
        FAIL() << "SetError returned";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "a|b");
        EXPECT_EQ(e.HelpContext, 7);
    }
    try {
        SetError("Текст целиком", 0);
    } catch (const Exception& e) {
        EXPECT_EQ(e.HelpContext, 0);
        // With number 0, formatting gives back the message unchanged.
        EXPECT_EQ(creat_msg(e.Message, e.HelpContext), "Текст целиком");
    }
}

namespace {

// The system text lies between prefix and "[Win="; it is not compared.
void ExpectSystemMessage(const Exception& e, const AnsiString& prefix, DWORD code, const AnsiString& suffix)
{
    // Checks that the message is prefix, then system text, then "[Win=" with the code in 8 hex
    // digits and "]", then suffix. The system text must hold no line breaks and end without a
    // blank, and number 99 makes it free text.
    EXPECT_EQ(e.HelpContext, 99);
    const AnsiString& m = e.Message;
    AnsiString tail = "[Win=" + IntToHex(code, 8) + "]" + suffix;
    ASSERT_GE(m.size(), prefix.size() + tail.size()) << m;
    EXPECT_EQ(m.substr(0, prefix.size()), prefix) << m;
    EXPECT_EQ(m.substr(m.size() - tail.size()), tail) << m;
    AnsiString sys = m.substr(prefix.size(), m.size() - prefix.size() - tail.size());
    EXPECT_EQ(sys.find_first_of("\r\n"), AnsiString::npos) << m;
    if (!sys.empty()) {
        EXPECT_NE(sys.back(), ' ') << m;
    }
}

// Sets the code, expects OutSystemError to throw, and checks that the code is unchanged inside the
// catch block.
Exception RaiseSystem(const AnsiString& text, DWORD code)
{
    SetLastError(code);
    try {
        OutSystemError(text);
    } catch (const Exception& e) {
        EXPECT_EQ(GetLastError(), code);
        return e;
    }
    ADD_FAILURE() << "OutSystemError returned";
    return Exception("");
}

} // namespace

TEST(Raise, OutSystemErrorAfterAFailedOpen)
{
    // A real failed open leaves ERROR_FILE_NOT_FOUND, which appears as "[Win=00000002]".
    HANDLE h = CreateFileW(L"C:\\qir-no-such-file.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_EQ(h, INVALID_HANDLE_VALUE);
    DWORD code = GetLastError();
    ASSERT_EQ(code, DWORD(ERROR_FILE_NOT_FOUND));
    try {
        OutSystemError("");
    } catch (const Exception& e) {
        ExpectSystemMessage(e, "", code, "");
        EXPECT_EQ(e.Message.substr(e.Message.size() - 14), "[Win=00000002]");
        EXPECT_GT(e.Message.size(), AnsiString("[Win=00000000]").size()); // a system text stands before
        EXPECT_EQ(GetLastError(), code);
    }
}

// A catch block reads the failed step's code first thing, also at the
// process's first throw: that throw sets up the run time's exception data,
// which clears the code unless it was set up before the code was set back.
// The child is this program, run for that one test, so that its throw is
// the first of its process.
TEST(DISABLED_FirstThrow, TheCatchBlockFindsTheSystemErrorCode)
{
    // caught starts with all bits set, so a catch block that never runs fails the check. This test
    // is disabled and only runs in the child process.
    DWORD caught = 0xFFFFFFFF;
    SetLastError(ERROR_FILE_NOT_FOUND);
    try {
        OutSystemError("");
    } catch (const Exception&) {
        caught = GetLastError();
    }
    EXPECT_EQ(caught, DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(Raise, TheCatchBlockOfAProcesssFirstThrowFindsTheSystemErrorCode)
{
    wchar_t self[MAX_PATH];
    // Runs this same program with a filter that picks only the disabled test. Its throw is then
    // the child's first, and exit code 0 means the test passed. The wait allows up to 60 seconds.
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    TempFolder dir;
    ProcessDriver child(ToAnsi(self), "--gtest_filter=DISABLED_FirstThrow.* --gtest_also_run_disabled_tests",
                        dir.Path());
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.WaitForExit(60000), 0);
}

TEST(Raise, OutSystemErrorStructure)
{
    struct Case { AnsiString text; DWORD code; };
    // With an empty text the message is the system text plus the tag alone; otherwise it is text,
    // "#(", the system text, the tag and ")". For 0x2000DEAD only the tag stands inside the
    // brackets.
    const Case cases[] = {
        {"", ERROR_FILE_NOT_FOUND},
        {"C:\\x.dat", ERROR_FILE_NOT_FOUND},
        {"Файл", ERROR_ACCESS_DENIED},
        {"f", 0x2000DEAD}, // no system text: only the bracket
    };
    for (const Case& c : cases) {
        Exception e = RaiseSystem(c.text, c.code);
        if (c.text.empty())
            ExpectSystemMessage(e, "", c.code, "");
        else
            ExpectSystemMessage(e, c.text + "#(", c.code, ")");
    }
    EXPECT_EQ(RaiseSystem("f", 0x2000DEAD).Message, "f#([Win=2000DEAD])");
    EXPECT_EQ(RaiseSystem("", 0x2000DEAD).Message, "[Win=2000DEAD]");
}

TEST(Raise, OutSystemErrorKeepsSystemTextsWithInserts)
{
    // ERROR_BAD_EXE_FORMAT's text names the program by an insert; with
    // inserts ignored it comes through whole instead of failing to format.
    Exception e = RaiseSystem("t", ERROR_BAD_EXE_FORMAT);
    ExpectSystemMessage(e, "t#(", ERROR_BAD_EXE_FORMAT, ")");
    // sys is what lies between "t#(" and the closing tag with its ")". A '%' in it shows that the
    // insert was left as written.
    AnsiString sys = e.Message.substr(3, e.Message.size() - 3 - AnsiString("[Win=000000C1])").size());
    EXPECT_NE(sys.find('%'), AnsiString::npos) << e.Message;
}
