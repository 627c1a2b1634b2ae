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
#include "updater/engine/RunLog.h"
#include "updater/engine/uExecutor.h"

#include <cstdint>
#include <optional>
#include <vector>

// Style of a shown line, kept as the line's value in the list.
namespace LineStyle {
constexpr uint8_t Bold = 0x01;
constexpr uint8_t Italic = 0x02;
constexpr uint8_t Underline = 0x04;
constexpr uint8_t StrikeOut = 0x08;
constexpr int ColourShift = 4; // bits 4-6: 0 black, 1 blue, 2 green, 3 red
inline int Colour(uint8_t style) { return (style >> ColourShift) & 7; }
} // namespace LineStyle


class TFLog : public TForm, public IRunLog {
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

    void AddLogLine(const AnsiString& text, LogFlags flags) override;
    // Lines are added with the list's drawing held and shown together (the
    // last one selected) at most every LogShowIntervalMs, by the next line
    // or by a timer; the progress bar's position and the file label are held
    // with them (a label's text costs about half a millisecond under Wine).
    // This shows the held lines, position and label now.
    void ShowLoggedLines();
    void LogLevelDown() override;
    void LogLevelUp() override;
    void SetProgressMax(int max) override;
    void StepProgress() override;
    void FillProgress() override;
    void SetFileLabel(const AnsiString& text) override;
    void SetRunTitle(const AnsiString& text) override;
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
    bool displayHeld_ = false;
    std::optional<AnsiString> heldLabel_;
    DWORD linesShownAt_ = 0;
    int linesMeasured_ = 0; // the lines before it widened the list's scroll width

    // Widens the list's scroll width to the widest line not yet measured,
    // measured through one window DC.
    void MeasureLoggedLines();
    // Holds the list, the bar and the label until they are shown.
    void HoldDisplay();
    void ShowLoggedLinesWhenDue();

    void RunAndEnd();
    void EndAfterSuccess(UpdateJob& job);
    void EndAfterFailure(UpdateJob& job);
    bool LaunchPackage(UpdateJob& job);
    void ReleaseJob(std::unique_ptr<UpdateJob>& job);
    void LogProtocolSaved(bool saved, LogFlags flags);
};

// Drawing a line as it comes costs more than most of the work it reports.
constexpr DWORD LogShowIntervalMs = 250;

extern TFLog* FLog;
extern DWORD SavedErrorMode;
extern TBitmap BulletImages[4];
extern int WidestLineWidth;
