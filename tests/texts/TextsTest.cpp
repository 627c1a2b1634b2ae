/*
 * Tests the updater's language texts and message-dialog helpers. Texts are loaded by id with
 * LangIF picking the language, and FormatText1 to FormatText3 fill their placeholders. Further
 * tests cover the library's exceptions raised in the run's language, button captions, dialog
 * titles, button-set bits with their modal results, and the bitmap resources. The fixture records
 * LangIF when it is built and restores it in TearDown, so a test may switch languages freely.
 */
#include "TempFolder.h"
#include "datafiles/Dcfg.h"
#include "messages/Utslang.h"
#include "rtl/AnsiString.h"
#include "rtl/FileStream.h"
#include "ui/Gdi.h"
#include "updater/engine/uEdition.h"
#include "updater/engine/uRecovery.h"
#include "updater/uTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <windows.h>

namespace {

// Every text id of the updater (the Russian, even ids).
const int kTextIds[] = {
    1000, 1002, 1004, 1006, 1008, 1010, 1012, 1014, 1016, 1018, 1020, 1022, 1024, 1026,
    1028, 1030, 1032, 1034, 1036, 1038, 1040, 1042, 1044, 1046, 1050, 1054, 1056, 1062,
    1064, 1066, 1068, 1070, 1072, 1074, 1076, 1078, 1080, 1082, 1084, 1086, 1088, 1090,
    1092, 1094, 1096, 1098, 1100, 1102, 1104, 1106, 1108, 1110, 1116, 1118, 1120, 1122,
    1124, 1126, 1128, 1130, 1132, 1134, 1136, 1138, 1140, 1142, 1144, 1146, 1148, 1150,
    1152, 1154, 1156, 1158, 1160, 1162, 1164, 1166, 1168, 1170, 1172,
    // The updater's own texts beside the table.
    1200, 1202, 1204, 1206, 1208, 1210, 1212, 1214, 1216, 1218, 1220, 1222, 1224, 1226,
    1228, 1230, 1232, 1234, 1236, 1238,
};

// Texts whose Ukrainian slot holds the Russian text itself.
const int kSameInBothLanguages[] = {1030, 1044, 1110, 1136};

class Texts : public testing::Test {
protected:
    void TearDown() override { LangIF = savedLang_; }
    // Leaves LangIF set to lang, so later calls in the same test load texts in that language too.
    AnsiString In(int lang, int id)
    {
        LangIF = lang;
        return LoadLangStr(id);
    }

private:
    int savedLang_ = LangIF;
};

// Counts occurrences that do not overlap, each search resuming past the last match; in "\r\n\r\n",
// "\r\n" counts 2 and "\n" counts 2.
size_t CountOf(const AnsiString& text, std::string_view what)
{
    size_t n = 0;
    for (size_t pos = text.find(what); pos != AnsiString::npos; pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

} // namespace

TEST_F(Texts, PlaceholderIsTheEllipsisByteOfCodePage1251)
{
    EXPECT_EQ(PlaceholderText, "\x85");
}

TEST_F(Texts, EveryTextExistsInBothLanguagesWithTheSamePlaceholdersAndLines)
{
    for (int id : kTextIds) {
        SCOPED_TRACE(id);
        AnsiString rus = In(1, id), ukr = In(0, id);
        EXPECT_FALSE(rus.empty());
        EXPECT_FALSE(ukr.empty());
        EXPECT_EQ(CountOf(ukr, PlaceholderText), CountOf(rus, PlaceholderText));
        EXPECT_EQ(CountOf(ukr, "\r\n"), CountOf(rus, "\r\n"));
        // Line breaks are always CR LF.
        EXPECT_EQ(CountOf(rus, "\n"), CountOf(rus, "\r\n"));
        EXPECT_EQ(CountOf(ukr, "\r"), CountOf(ukr, "\r\n"));
        // Ids in kSameInBothLanguages must load the same text in both languages; every other id
        // must differ.
        bool same = std::ranges::find(kSameInBothLanguages, id) != std::end(kSameInBothLanguages);
        EXPECT_EQ(ukr == rus, same);
    }
}

TEST_F(Texts, LanguageSelectsTheEvenOrTheOddId)
{
    EXPECT_EQ(In(1, 1006), "Ошибка");
    // Ids 1048 and 1174 are missing from kTextIds and give empty text. Id 1030 is one of the
    // shared texts, so language 0 gives the Russian wording.
    EXPECT_EQ(In(7, 1006), "Ошибка"); // any non-zero value is Russian
    EXPECT_EQ(In(0, 1006), "Помилка");
    EXPECT_EQ(In(0, 1030), "Файл восстановления поврежден");
    EXPECT_EQ(In(1, 1048), "");       // no such text
    EXPECT_EQ(In(1, 1174), "");
}

// The expected texts keep blanks before CR LF and have no line break at the end.
TEST_F(Texts, TrickyTextsKeepTheirBlanksAndLineBreaks)
{
    struct Case { int lang; int id; const char* text; };
    const Case cases[] = {
        {1, 1000, "Язык системы: \"…\""},
        {1, 1042, "Невозможно выполнить восстановление данных в автоматическом режиме.\r\n"
                  "Инструкция по восстановлению в ручном режиме:\r\n"
                  "1. Перенесите вручную содержимое папки \"…\" в папку \"…\";\r\n"
                  "2. Удалите следующие файлы и папки: \r\n\"…\""},
        {1, 1132, "\"Да\" - произвести изменения в той же папке … \r\nили\r\n"
                  "\"Нет\" - сделать копию (содержимое … останется без изменений)"},
        {1, 1142, "Осуществляется копирование ..."},
        {1, 1168, "Внимание!\r\nСоздана папка: \"…\"\r\n"
                  "Перед продолжением обновления настоятельно рекомендуется исключить папки QIR-5 \r\n"
                  "\"…\"\r\nи\r\n\"…\"\r\nиз проверки в Вашей антивирусной программе.\r\n"
                  "В противном случае есть вероятность неуспешности обновления.\r\n"
                  "Исключены ли папки QIR-5 из проверки в антивирусной программе?\r\n"
                  "Продолжить выполнение программы обновления?"},
        {1, 1172, "Выполнение программы … \r\nзавершено с ошибкой. В случае повторного запуска будет\r\n"
                  "предпринята попытка автоматического восстановления и очистки данных."},
        {0, 1000, "Мова системи: \"…\""},
        {0, 1002, "Мова інтерфейсу QIR-5: Українська"},
        {0, 1006, "Помилка"},
        {0, 1044, "Произошла неисправимая ошибка."},
        {0, 1102, "Доповнення"},
        {0, 1104, "Оновлення"},
        {0, 1110, "… до …"},
        {0, 1136, "…"},
        {0, 1160, "Файл протоколу \"…\" збережено"},
        {0, 1170, "… успішно завершено.\r\nБажаєте запустити …?"},
        {0, 1172, "Виконання програми …\r\nзавершено з помилкою. У разі повторного запуску буде\r\n"
                  "зроблено спробу автоматичного відновлення та очищення даних."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(In(c.lang, c.id), c.text);
    }
}

TEST_F(Texts, FormatFillsPlaceholdersInOrderAndAppendsTheRest)
{
    LangIF = 1;
    EXPECT_EQ(FormatText1(1010, "cfg.qir"), "Проверка \"cfg.qir\"");
    EXPECT_EQ(FormatText1(1004, "x"), "Подготовка x");
    // With two arguments for three placeholders, the third stays as the placeholder character;
    // with three, it is filled.
    EXPECT_EQ(FormatText2(1092, "C:\\QIR", "~1,5 МБ"), "Размер папки \"C:\\QIR\" составляет ~1,5 МБ (… байт)");
    EXPECT_EQ(FormatText3(1092, "C:\\QIR", "~1,5 МБ", "1 572 864"),
              "Размер папки \"C:\\QIR\" составляет ~1,5 МБ (1 572 864 байт)");
    EXPECT_EQ(FormatText2(1110, "3.10.2", "3.10.3"), "3.10.2 до 3.10.3");
    EXPECT_EQ(FormatText1(1110, "3.10.2"), "3.10.2 до …");
    // An argument with no placeholder left is appended after a blank, so a, b and c give "a до b
    // c".
    EXPECT_EQ(FormatText3(1110, "a", "b", "c"), "a до b c");
    // A placeholder brought in by an argument is taken by the next one.
    EXPECT_EQ(FormatText2(1136, "x…y", "z"), "xzy");
    // Id 1048 has no text, so the argument is appended to an empty text with its blank.
    EXPECT_EQ(FormatText1(1048, "x"), " x");
    LangIF = 0;
    EXPECT_EQ(FormatText2(1024, "a", "b"), "Неможливо перейменувати \"a\" на \"b\"");
}

// Failures that the run logs after text 1040 (or that the library raises)
// come in the language of the run, as the table's texts do.
TEST_F(Texts, TheProgramsOwnFailureTextsFollowTheLanguage)
{
    TempFolder dir;
    // Returns the exception's message, or a marker when nothing was thrown, so a failing
    // expectation prints what came back.
    auto raised = [](const std::function<void()>& step) -> AnsiString {
        try {
            step();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(nothing raised)";
    };
    struct Case {
        const char* what;
        std::function<void()> step;
        const char* rus;
        const char* ukr;
    };
    const AnsiString recovery = dir / "qir_3.10.3.txt";
    const AnsiString cfg = dir / "cfg.qir";
    const Case cases[] = {
        {"a version part that is no number", [] { VersionToNumber("3.1x.2"); }, "\"1x\" не является целым числом",
         "\"1x\" не є цілим числом"},
        {"a recovery line that would break the file's lines",
         [&] {
             TFileStream stream(recovery, fmCreate);
             // The expected message quotes the line as the recorder formed it, with F before the
             // name, and the CR LF still inside it.
             RecordNewFile(stream, "a\r\nb");
         },
         "Невозможно записать строку восстановления \"Fa\r\nb\" в \"", "Неможливо записати рядок відновлення \"Fa\r\nb\" до \""},
        {"a configuration text too long for its field",
         [&] {
             const AnsiString saved = Cfg.Texts[3];
             Cfg.Texts[3] = AnsiString(s_Cfg::MaxTextLen + 1, 'x');
             // The destructor also runs while WriteCfg's exception unwinds, so Cfg.Texts[3] is
             // back before later cases or tests read it.
             struct Restore {
                 const AnsiString& saved;
                 ~Restore() { Cfg.Texts[3] = saved; }
             } restore{saved};
             WriteCfg(cfg);
         },
         ": текст 3 длиннее 65535 байт", ": текст 3 довший за 65535 байт"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int lang : {1, 0}) {
            LangIF = lang;
            const AnsiString text = raised(c.step);
            const AnsiString want = lang ? c.rus : c.ukr;
            // A substring check, because the messages also hold the temp folder's paths.
            EXPECT_NE(text.find(want), AnsiString::npos) << text;
        }
    }
}

// LangIF 1 alone gives Russian; 0 and 2 both give Ukrainian. mbClose and out-of-range values 12
// and -1 all give "UnKnown".
TEST_F(Texts, ButtonCaptionsAreRussianOnlyForLanguageOne)
{
    struct Case { TMsgDlgBtn kind; const char* rus; const char* ukr; };
    const Case cases[] = {
        {mbYes, "Да", "Так"},
        {mbNo, "Нет", "Ні"},
        {mbOK, "OK", "OK"},
        {mbCancel, "Отмена", "Скасувати"},
        {mbAbort, "Abort", "Abort"},
        {mbRetry, "Повторить", "Повторити"},
        {mbIgnore, "Игнорировать", "Ігнорувати"},
        {mbAll, "Все", "Все"},
        {mbNoToAll, "Нет для всех", "Нет для всех"},
        {mbYesToAll, "Да для всех", "Да для всех"},
        {mbHelp, "Справка", "Справка"},
        {mbClose, "UnKnown", "UnKnown"},
        {TMsgDlgBtn(12), "UnKnown", "UnKnown"},
        {TMsgDlgBtn(-1), "UnKnown", "UnKnown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        LangIF = 1;
        EXPECT_EQ(ButtonCaption(c.kind), c.rus);
        LangIF = 0;
        EXPECT_EQ(ButtonCaption(c.kind), c.ukr);
        LangIF = 2;
        EXPECT_EQ(ButtonCaption(c.kind), c.ukr);
    }
}

TEST_F(Texts, DialogTitles)
{
    struct Case { TMsgDlgType type; const char* rus; const char* ukr; };
    const Case cases[] = {
        {mtWarning, "Внимание!", "Увага!"},
        {mtError, "Ошибка!", "Помилка!"},
        {mtInformation, "Информация", "Інформація"},
        {mtConfirmation, "Запрос", "Запит"},
        {TMsgDlgType(5), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        LangIF = 1;
        EXPECT_EQ(DialogTitle(c.type), c.rus);
        LangIF = 0;
        EXPECT_EQ(DialogTitle(c.type), c.ukr);
        // An unknown type gives an empty title, and LangIF -1 counts as Ukrainian.
        LangIF = -1;
        EXPECT_EQ(DialogTitle(c.type), c.ukr);
    }
}

TEST_F(Texts, CustomDialogTitleIsTheApplicationTitle)
{
    // With no title set, the title is the test program's file name. EXPECT_EQ does not abort the
    // test, so ApplicationTitle is restored even when the check fails.
    EXPECT_EQ(DialogTitle(mtCustom), "test_texts"); // the program file's name
    auto saved = ApplicationTitle;
    ApplicationTitle = [] { return AnsiString("Обновление QIR-5"); };
    EXPECT_EQ(DialogTitle(mtCustom), "Обновление QIR-5");
    ApplicationTitle = saved;
}

TEST(MsgDlgTypes, ButtonSetsAndModalResults)
{
    TMsgDlgButtons set{mbAbort, mbRetry, mbIgnore};
    // These bits pin the set's layout: 0x70 is bits 4 to 6 for Abort, Retry and Ignore, and 0x03
    // is bits 0 and 1 for Yes and No.
    EXPECT_EQ(set.Bits(), 0x70);
    EXPECT_TRUE(set.Contains(mbRetry));
    EXPECT_FALSE(set.Contains(mbOK));
    EXPECT_EQ(TMsgDlgButtons::FromBits(0x03), (TMsgDlgButtons{mbYes, mbNo}));

    // Ok through No use the Windows dialog results IDOK (1) to IDNO (7); the three "all" buttons
    // give 12 to 14, and Help gives 0.
    const std::pair<TMsgDlgBtn, TModalResult> results[] = {
        {mbYes, 6}, {mbNo, 7}, {mbOK, 1}, {mbCancel, 2}, {mbAbort, 3}, {mbRetry, 4},
        {mbIgnore, 5}, {mbAll, 12}, {mbNoToAll, 13}, {mbYesToAll, 14}, {mbHelp, 0},
    };
    for (auto [button, result] : results)
        EXPECT_EQ(ButtonModalResult(button), result) << int(button);
}

TEST(Bitmaps, LoadWithTheirSizesAndTransparentCorner)
{
    struct Case { const wchar_t* name; int size; };
    const Case cases[] = {
        {L"IMGKP", 8}, {L"IMGBP", 8}, {L"IMGGP", 8}, {L"IMGRP", 8}, {L"IMGOK", 16}, {L"IMGER", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToAnsi(c.name));
        // LR_CREATEDIBSECTION makes GetObjectW fill a DIBSECTION whose bmBits points at the pixel
        // rows read below.
        OwnedBitmap h(HBITMAP(LoadImageW(GetModuleHandleW(nullptr), c.name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        ASSERT_NE(h, nullptr);
        DIBSECTION dib{};
        ASSERT_EQ(GetObjectW(h.Get(), sizeof dib, &dib), int(sizeof dib));
        EXPECT_EQ(dib.dsBm.bmWidth, c.size);
        EXPECT_EQ(dib.dsBm.bmHeight, c.size);
        // Asserted, because pixel() below steps 3 bytes per pixel and would read wrong bytes at
        // any other depth.
        ASSERT_EQ(dib.dsBm.bmBitsPixel, 24);
        // Bottom-up rows: the first pixel in memory is the bottom-left one,
        // the colour taken as transparent; the middle shows the picture.
        auto pixel = [&](int x, int y) {
            // Rows are stored bottom-up, with blue, green, red per pixel. For size 8, pixel(0, 7)
            // is row 8-1-7 = 0 at offset 0, the first bytes in memory.
            auto* p = static_cast<const BYTE*>(dib.dsBm.bmBits) + (c.size - 1 - y) * dib.dsBm.bmWidthBytes + 3 * x;
            return RGB(p[2], p[1], p[0]);
        };
        COLORREF corner = pixel(0, c.size - 1);
        EXPECT_EQ(corner, RGB(255, 0, 255));
        EXPECT_NE(pixel(c.size / 2, c.size / 2), corner);
    }
}
