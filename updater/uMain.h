#pragma once
// The updater's main window: the log of the run, and the driver that runs
// one whole update at the window's first activation and then ends it
// (protocol file, closing lines, launch question, end button).
#include "rtl/AnsiString.h"
#include "rtl/Handle.h"
#include "ui/Bitmap.h"
#include "ui/Button.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/ListBox.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "updater/uExecutor.h"

#include <cstdint>
#include <vector>

// Flag word of a log line: prefix, colour, weight.
using LogFlags = uint16_t;
constexpr LogFlags lfPlain = 0x0000;
constexpr LogFlags lfCancel = 0x0008;
constexpr LogFlags lfDone = 0x0020;
constexpr LogFlags lfInfo = 0x0040;
constexpr LogFlags lfEcho = 0x0048;
constexpr LogFlags lfSuccess = 0x0050;
constexpr LogFlags lfOption = 0x0068;
constexpr LogFlags lfRecovery = 0x0080;
constexpr LogFlags lfFail = 0x0100;
constexpr LogFlags lfError = 0x0200;
constexpr LogFlags lfStep = 0x0800;
constexpr LogFlags lfPhase = 0x0802;
constexpr LogFlags lfStepNote = 0x0808;
constexpr LogFlags lfContinue = 0x1000;

// Style of a shown line, kept as the line's value in the list.
namespace LineStyle {
constexpr uint8_t Bold = 0x01;
constexpr uint8_t Italic = 0x02;
constexpr uint8_t Underline = 0x04;
constexpr uint8_t StrikeOut = 0x08;
constexpr int ColourShift = 4; // bits 4-6: 0 black, 1 blue, 2 green, 3 red
inline int Colour(uint8_t style) { return (style >> ColourShift) & 7; }
} // namespace LineStyle


class TFLog : public TForm {
public:
    explicit TFLog(TComponent* owner);
    ~TFLog() override;

    TListBox* LBLog = nullptr;
    TPanel* Pn = nullptr;
    TProgressBar* PB_Total = nullptr;
    TLabel* Lbl_Nfo = nullptr;

    TButton* EndButton = nullptr;
    int StepLevel = 1;
    std::vector<int> StepCounters;
    bool RunStarted = false;
    bool RunFinished = false;
    bool RunWasCancelled = false;
    bool RunUnsuccessful = false;

    // The phases of the run; the program never changes them.
    UpdatePhases Phases;

    void AddLogLine(const AnsiString& text, LogFlags flags);
    void AddLogLines(const AnsiString& text, LogFlags flags);
    // Lines are added with the list's drawing held and shown together (the
    // last one selected) at most every LogShowIntervalMs, by the next line
    // or by a timer; the progress bar's position is held with them. This
    // shows the held lines and the position now.
    void ShowLoggedLines();
    void LogLevelDown();
    void LogLevelUp();
    void ShowEndButton();
    // The shown lines, each followed by CR LF, in code page 1251.
    bool SaveProtocol(const AnsiString& fileName) const;

    void FormCreate(TControl& sender);
    void FormShow(TControl& sender);
    void FormActivate(TControl& sender);
    void FormCloseQuery(TForm& sender, bool& canClose);
    void FormDestroy(TControl& sender);
    void LBLogDrawItem(TListBox& list, int index, HDC dc, const RECT& rect, TOwnerDrawState state);
    void EndButtonClick(TControl& sender);

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // A bullet as drawn on one of the list's backgrounds (plain, selected).
    struct BulletCell {
        TBitmap Picture;
        COLORREF Back = CLR_INVALID;
    };
    BulletCell bulletCells_[2][4];
    bool linesHeld_ = false;
    DWORD linesShownAt_ = 0;
    int linesMeasured_ = 0; // the lines before it widened the list's scroll width

    // Widens the list's scroll width to the widest line not yet measured,
    // measured through one window DC.
    void MeasureLoggedLines();

    void RunAndEnd();
    void EndAfterSuccess(UpdateJob& job);
    void EndAfterFailure(UpdateJob& job);
    bool LaunchPackage(UpdateJob& job);
    void ReleaseJob(std::unique_ptr<UpdateJob>& job);
    void LogProtocolSaved(bool saved, LogFlags flags);
};

// Drawing a line as it comes costs more than most of the work it reports.
constexpr DWORD LogShowIntervalMs = 250;
// How often a run's step-by-step loops let the window answer the user.
constexpr DWORD RunPumpIntervalMs = 100;

// When a run's loop sets the file label and the progress bar: for its first
// item, then at the window's pace (RunPumpIntervalMs), not for every item;
// a label's text costs about half a millisecond under Wine.
class RunDisplayTick {
public:
    bool Due()
    {
        const DWORD now = GetTickCount();
        if (shown_ && now - shownAt_ < RunPumpIntervalMs)
            return false;
        shown_ = true;
        shownAt_ = now;
        return true;
    }

private:
    bool shown_ = false;
    DWORD shownAt_ = 0;
};

extern TFLog* FLog;
extern AnsiString RecoveryFileName;
extern AnsiString ProtocolFileName;
extern DWORD SavedErrorMode;
extern TBitmap BulletImages[4];
extern int WidestLineWidth;
// The run's named mutexes, owned here alone: this updater's own, held from
// the preparation until the window goes, and the package's main program's,
// held while the package changes and let go before the package is started.
extern UniqueHandle UpdateMutex;
extern UniqueHandle ProductMutex;

// Sets LangIF and IFaceLang from the user's interface language and returns
// the log line that names the system language.
AnsiString DetectUiLanguage();
// Sets both language globals from LangIF's coding (1 Russian, 0 Ukrainian).
void SetInterfaceLanguage(int langIF);
