#pragma once
// Numbered messages of the library: raising them as exceptions and making
// their texts. A failure travels as Exception with the message number in its
// help context and the arguments in its message, separated by "|".
//
// Numbers: 0 the argument text is the whole message; 1 to 41 built-in
// bilingual templates; 98, 99, 1099, 2099 free text (the first argument);
// from 100 on texts of the message file (or string resources). In a text
// each "$" takes the next argument and "#" breaks the line.
#include "datafiles/Drec.h"
#include "rtl/AnsiString.h"

#include <cstdint>

// Raises the library's Exception with the argument text and the message
// number in its help context. Never returns; shows nothing.
[[noreturn]] void SetError(const AnsiString& args, int number);
// Raises message 99 with the text and the thread's last Windows error:
// text + "#(" + system text + "[Win=XXXXXXXX])", or without text the system
// text + "[Win=XXXXXXXX]". The last error is left as it was.
[[noreturn]] void OutSystemError(const AnsiString& text);
// The error of a record file's call that failed after its change was
// written, and whose undoing Windows refused too: unlike every other error
// it means that the change stands (datafiles/Dwfile.h), and the call is not
// to be made again. Free text, as 99.
inline constexpr int MsgChangeStands = 98;

// The final text of message n with the arguments args. Built-in templates
// take the language of the configuration record (Cfg.Lang()). A number
// without a text gives the missing-text sentence with the arguments below.
AnsiString creat_msg(const AnsiString& args, int n);

// The built-in bilingual template n (0 to 41: 0x04, Russian, 0x05,
// Ukrainian; 0 is "$" for both), null for any other n.
inline constexpr int MsgTemplateCount = 42;
const char* MsgTemplate(int n);

// When true, texts from 100 on come from the program's string resources
// (id = number) instead of the message file. Nothing in the library sets it.
extern bool bLoadMsgFromRC;

// The message file "boib.qir": logical file 1420 holds the texts of
// creat_msg, 1421 those of LoadMsgCen2. Every record's data is: kind (1 byte),
// number (u16), L1 (u16), text 1 (L1 bytes), L2 (u16), text 2 (L2 bytes),
// little-endian, code page 1251.
inline constexpr int MsgGroupTexts = 1420;
inline constexpr int MsgGroupCen2 = 1421;

// The open message file is the global Boib (datafiles/Zcomp_var.h), read
// through the record file; while it is null every message-file text counts
// as missing.

// Positions on group and reads records into rec until one carries number n
// (true) or the group ends (false). False without a message file.
bool FindMsgRecord(int group, WRec* rec, int n);
// Decodes rec: the kind into *kind, text 2 into *text2 (either may be
// null); returns text 1. A record too short for the texts its lengths
// announce gives empty texts and *whole false.
AnsiString ReadMsgRecord(const WRec* rec, AnsiString* text2, char* kind, bool* whole = nullptr);
// Text 1 of message n in group; empty when there is none.
AnsiString LoadMsgFromBoib(int n, int group);

enum class MsgLoad { NotFound, Found, TooLong };
// Looks message n up in group 1421. Found: text 1 and text 2, each with a
// closing zero byte, are in buf1 and buf2 (capacities cap1 and cap2 with
// that zero byte), len1, len2 and kind are set. TooLong: a text and its zero
// byte do not fit; len1, len2 and kind tell the record, the buffers are
// untouched. NotFound: no output changes. flag is not used.
MsgLoad LoadMsgCen2(int n, bool flag, int& len1, char* buf1, int cap1, int& len2, char* buf2, int cap2,
                    unsigned char& kind);

// ---- The message functions: one call shows a numbered message in the
// library's message box (DMessages.h) and returns the answer. Each adds
// its family's offset to a number that is not 0 (errors 0, warnings 1000,
// questions 2000, notes 3000) and makes the text with creat_msg. The ...Log
// variants offer the protocol viewer on the two files named.

class Exception;

// Number 999: the failure was shown already; nothing is shown.
void OutErr(const AnsiString& args, int n);
void OutErr(const Exception* e);
void OutErrLog(const AnsiString& args, int n, const AnsiString& errorsFile, const AnsiString& warningsFile);
void OutWar(const AnsiString& args, int n);
void OutWarLog(const AnsiString& args, int n, const AnsiString& errorsFile, const AnsiString& warningsFile);
void OutInfo(const AnsiString& args, int n);
void OutInfoLog(const AnsiString& args, int n, const AnsiString& errorsFile, const AnsiString& warningsFile);
// A warning with the check box; true when it was ticked.
bool OutInfoAsk(const AnsiString& args, int n);
// A yes/no question; true for yes. OutSel answers from GA when the answer
// to n is remembered there; OutSelRepeat asks in the alarm style.
bool OutSel(const AnsiString& args, int n);
bool OutSelRepeat(const AnsiString& args, int n);
bool OutSelLog(const AnsiString& args, int n, const AnsiString& errorsFile, const AnsiString& warningsFile);
// Buttons "1", "2", "3": the one pressed, 3 when closed otherwise.
int SelVarAnswer(const AnsiString& args, int n);
// "&Так" 1, "&Ні" 2, "&Відмова" 3; 2 when closed otherwise.
int SelVarAnswerForOVD(const AnsiString& args, int n);
// A list of choices, one per message number (taken unchanged) up to a
// number below 1; the index chosen, or -1.
int OutSelVar(const AnsiString& args, ...);
// The text unchanged in a question with the check box: bit 0 yes, bit 1
// ticked. OutTxtCheckYesNo captions the check box with checkText and hides
// it when that is empty.
int zRestNo(const AnsiString& text);
int OutTxtCheckYesNo(const AnsiString& text, const AnsiString& checkText);
// The text with the system's text of the thread's last Windows error on a
// line of its own.
void OutUnDefError(const AnsiString& text);

// Remembered answers: entries {message number, answer: 0 not remembered,
// 1 yes, other no}; GACount of them in use. The program may fill them.
inline constexpr int GASize = 10;
extern int GA[GASize][2];
extern int GACount;
// The remembered answer to question n into *answer (may be null); false
// when none is remembered. A GACount above the table reads the table only.
bool FindRememberedAnswer(int n, bool* answer);
