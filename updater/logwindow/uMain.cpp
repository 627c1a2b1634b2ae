/*
 * Shows the updater's run as a styled, numbered log in an owner-drawn list and drives the run from
 * the window's first activation. Engine calls arrive through the IRunLog methods: each line,
 * progress step or label change holds the list and bar from drawing. They are then shown in a
 * batch at most every LogShowIntervalMs, by the next call or by a timer whose WM_TIMER reaches
 * WndProc. StyleOf packs a line's flags into the style byte kept as the item's object, which
 * LBLogDrawItem and MeasureLoggedLines read back. After RunUpdate returns or throws, the protocol
 * is saved and either the package is launched or the end button is shown; only then may the window
 * close.
 */
#include "updater/logwindow/uMain.h"

#include "controls/UZLangBox.h"
#include "messages/Utslang.h"
#include "rtl/DateTime.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "ui/Application.h"
#include "ui/Canvas.h"
#include "updater/logwindow/uMsgForm.h"
#include "updater/uTexts.h"

TFLog* FLog = nullptr;

// The form as the engine's log; null again once the form it points to is destroyed.
IRunLog* MainWindowLog() { return FLog; }
DWORD SavedErrorMode = 0;
TBitmap BulletImages[4];
int WidestLineWidth = 0;

namespace {

// Resource names of the four bullet pictures, indexed like LineColour.
const char* const kBulletNames[4] = {"IMGKP", "IMGBP", "IMGGP", "IMGRP"};
// Text colours, indexed by the colour bits of a line's style.
const TColor kLineColours[4] = {clWindowText, clBlue, clGreen, clRed};
constexpr UINT_PTR ShowLinesTimer = 1;
// Between the end button's picture and its caption, as on the library's
// buttons with a picture.
constexpr int EndButtonPictureGap = 4;

enum LineColour { lcBlack = 0, lcBlue = 1, lcGreen = 2, lcRed = 3 };

// Bold and italic come from their own bits, while the colour is taken from the first group that
// matches, with red and underline checked first. For flags 0x0102 there is bold from 0x0042, red
// and underline from 0x0100 and no italic, so the result is 0x01 | 0x04 | 3 << 4 = 0x35.
uint8_t StyleOf(LogFlags flags)
{
    uint8_t style = 0;
    if (flags & 0x0042)
        style |= LineStyle::Bold;
    int colour = lcBlack;
    if (flags & 0x0100) {
        colour = lcRed;
        style |= LineStyle::Underline;
    } else if (flags & 0x000C) {
        colour = lcBlue;
    } else if (flags & 0x0090) {
        colour = lcGreen;
    } else if (flags & 0x0200) {
        colour = lcRed;
        style |= LineStyle::Bold;
    }
    if (flags & 0x0021)
        style |= LineStyle::Italic;
    return uint8_t(style | (colour << LineStyle::ColourShift));
}

// Adds the style's font styles to a copy of the font; the colour bits are left to the caller.
TFont StyledFont(TFont font, uint8_t style)
{
    if (style & LineStyle::Bold)
        font.Style |= fsBold;
    if (style & LineStyle::Italic)
        font.Style |= fsItalic;
    if (style & LineStyle::Underline)
        font.Style |= fsUnderline;
    if (style & LineStyle::StrikeOut)
        font.Style |= fsStrikeOut;
    return font;
}

} // namespace

// Builds the form and its controls in code; every event handler is bound before FinishCreate.
TFLog::TFLog(TComponent* owner) : TForm(owner)
{
    LoadingScope loading(*this);
    SetBounds(274, 141, 0, 0);
    SetClientSize(584, 461);
    SetColor(clBtnFace);
    TFont font;
    font.Name = "Arial Narrow";
    font.Height = -13;
    SetFont(font);
    OnCreate = [this](TControl& s) { FormCreate(s); };
    OnShow = [this](TControl& s) { FormShow(s); };
    OnActivate = [this](TControl& s) { FormActivate(s); };
    OnCloseQuery = [this](TForm& s, bool& canClose) { FormCloseQuery(s, canClose); };
    OnDestroy = [this](TControl& s) { FormDestroy(s); };

    // Owner-drawn at a fixed height, so every row is painted by LBLogDrawItem at the height
    // FormShow measures.
    LBLog = &Make<TListBox>(*this);
    LBLog->Name = "LBLog";
    LBLog->OwnerDrawFixed = true;
    // The list fills its area: the system's own whole-row sizing shrinks
    // it anew with every change of its item height or scroll bars and
    // never gives the rows back.
    LBLog->IntegralHeight = false;
    LBLog->SetParentColor(true);
    LBLog->SetAlign(alClient);
    LBLog->OnDrawItem = [this](TListBox& l, int i, HDC dc, const RECT& r, TOwnerDrawState st) {
        LBLogDrawItem(l, i, dc, r, st);
    };
    LBLog->SetParent(this);

    // Bottom strip with the label above the progress bar; the end button later takes their place.
    Pn = &Make<TPanel>(*this);
    Pn->Name = "Pn";
    Pn->SetBounds(0, 420, 584, 41);
    Pn->SetAlign(alBottom);
    Pn->SetParent(this);

    PB_Total = &Make<TProgressBar>(*this);
    PB_Total->Name = "PB_Total";
    PB_Total->SetBounds(1, 20, 582, 17);
    PB_Total->SetParent(Pn);

    Lbl_Nfo = &Make<TLabel>(*this);
    Lbl_Nfo->Name = "Lbl_Nfo";
    Lbl_Nfo->SetBounds(0, 0, 584, 16);
    Lbl_Nfo->SetAlign(alTop);
    Lbl_Nfo->SetParent(Pn);

    FinishCreate();
}

TFLog::~TFLog()
{
    // Destroyed here, while the handlers' members are still whole.
    DestroyHandle();
    // Clears the global only when it points to this form.
    if (FLog == this)
        FLog = nullptr;
}

// The previous error mode is restored in FormDestroy. The bullet pictures are shared globals, so
// they are loaded once for every form made in the process.
void TFLog::FormCreate(TControl&)
{
    SavedErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    StepLevel = 1;
    StepCounters.clear();
    for (int i = 0; i < 4; ++i) {
        if (BulletImages[i].Empty())
            BulletImages[i].LoadFromResourceName(GetModuleHandleW(nullptr), kBulletNames[i]);
        BulletImages[i].Transparent = true;
    }
    AddLogLine("Запуск " + FormatDateTime("DD/MM/YYY HH:NN:SS", Now()), lfInfo);
    AddLogLine(DetectUiLanguage(), lfPlain);
}

// Rows are as high as text in the list's font, measured here once the list has a window to measure
// in.
void TFLog::FormShow(TControl&)
{
    TCanvas canvas = TCanvas::ForWindow(LBLog->Handle());
    canvas.Font = LBLog->Font();
    LBLog->SetItemHeight(canvas.TextHeight("ЙQO"));
}

// A numbered line bumps the current level's counter and shows the dotted path of all levels: at
// level 2 with counters [3, 1] it makes them [3, 2] and gets "3.2. ". Bit 0x0100 shows the path
// without bumping it, bits 0x1040 show the text bare, and every other line gets "...".
void TFLog::AddLogLine(const AnsiString& text, LogFlags flags)
{
    // LogLevelUp can take the level below 1; lines still log at level 1 or deeper.
    if (StepLevel < 1)
        StepLevel = 1;
    if (int(StepCounters.size()) < StepLevel)
        StepCounters.resize(size_t(StepLevel), 0);
    bool numbered = (flags & 0x0800) != 0;
    if (numbered)
        ++StepCounters[size_t(StepLevel - 1)];
    AnsiString prefix;
    for (int level = 0; level < StepLevel; ++level)
        prefix += IntToStr(StepCounters[size_t(level)]) + ".";
    prefix += " ";

    uint8_t style = StyleOf(flags);
    AnsiString shown;
    if ((flags & 0x0100) || numbered)
        shown = prefix + text;
    else if (flags & 0x1040)
        shown = text;
    else
        shown = "..." + text;

    // With no window yet no timer can be set, so the line is added directly.
    if (!LBLog->HandleAllocated()) {
        LBLog->AddItem(shown, style);
        return;
    }
    HoldDisplay();
    LBLog->AddItem(shown, style);
    ShowLoggedLinesWhenDue();
}

// Holds once per batch, and later calls only add to it until ShowLoggedLines. The timer set here
// shows the batch even when no later call comes.
void TFLog::HoldDisplay()
{
    if (displayHeld_)
        return;
    LBLog->BeginUpdate();
    PB_Total->BeginUpdate();
    displayHeld_ = true;
    // Shown as soon as the pace allows, by the timer when nothing later
    // comes first.
    const DWORD since = GetTickCount() - linesShownAt_;
    // Unsigned tick arithmetic survives the counter's wrap; 100 ms after the last showing the
    // timer is set for 150 ms, and after 250 ms or more for 1 ms.
    SetTimer(Handle(), ShowLinesTimer, since < LogShowIntervalMs ? LogShowIntervalMs - since : 1, nullptr);
}

// A call made after the interval has passed shows the batch itself, ahead of the timer.
void TFLog::ShowLoggedLinesWhenDue()
{
    if (GetTickCount() - linesShownAt_ >= LogShowIntervalMs)
        ShowLoggedLines();
}

// Nothing is done when nothing is held, so a late timer tick is harmless. The timer is killed
// first, then the label, widths and selection are set while drawing is still held, and only then
// is drawing resumed.
void TFLog::ShowLoggedLines()
{
    if (!displayHeld_)
        return;
    KillTimer(Handle(), ShowLinesTimer);
    displayHeld_ = false;
    if (heldLabel_) {
        if (Lbl_Nfo->Caption() != *heldLabel_)
            Lbl_Nfo->SetCaption(*heldLabel_);
        heldLabel_.reset();
    }
    MeasureLoggedLines();
    // Selecting the last line scrolls it into view.
    LBLog->SetItemIndex(LBLog->Count() - 1);
    LBLog->EndUpdate();
    PB_Total->EndUpdate();
    // Painted now: the run's next line holds the list again long before the
    // window gets to its paint.
    LBLog->Update();
    linesShownAt_ = GetTickCount();
}

// Measures only the lines added since the last pass, and changes the DC's font only where a line's
// style differs from the line before.
void TFLog::MeasureLoggedLines()
{
    const TStringList& items = LBLog->Items();
    if (linesMeasured_ > items.Count()) // the list was emptied
        linesMeasured_ = 0;
    if (linesMeasured_ == items.Count() || !LBLog->HandleAllocated())
        return;
    TCanvas canvas = TCanvas::ForWindow(LBLog->Handle());
    int fontStyle = -1;
    for (; linesMeasured_ < items.Count(); ++linesMeasured_) {
        const int style = int(uint8_t(items.Objects(linesMeasured_)));
        if (style != fontStyle) {
            canvas.Font = StyledFont(LBLog->Font(), uint8_t(style));
            fontStyle = style;
        }
        const int width = canvas.TextWidth(items[linesMeasured_]);
        // The scroll width is the text plus 20 pixels, since text is drawn 16 pixels in, after the
        // bullet.
        if (width > WidestLineWidth || width + 20 > LBLog->ScrollWidth()) {
            WidestLineWidth = width;
            LBLog->SetScrollWidth(width + 20);
        }
    }
}

// Sends the log's own timer to ShowLoggedLines; every other message goes to the form.
LRESULT TFLog::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == ShowLinesTimer) {
        ShowLoggedLines();
        return 0;
    }
    return TForm::WndProc(msg, wParam, lParam);
}


// Opens a deeper level whose counter starts at 0, so its first numbered line reads 1; from level 1
// with counters [2] this gives level 2 with counters [2, 0].
void TFLog::LogLevelDown()
{
    int level = StepLevel < 1 ? 1 : StepLevel;
    StepLevel = level + 1;
    if (int(StepCounters.size()) < level + 1)
        StepCounters.resize(size_t(level + 1), 0);
    StepCounters[size_t(level)] = 0;
}

// The counter of the level left stays as it is until that level is opened again.
void TFLog::LogLevelUp() { --StepLevel; }

// Restarts the bar at 0 for the new range.
void TFLog::SetProgressMax(int max)
{
    PB_Total->SetRange(0, max);
    PB_Total->SetPosition(0);
}

// Same hold-and-show pattern as AddLogLine.
void TFLog::StepProgress()
{
    if (!PB_Total->HandleAllocated()) {
        PB_Total->SetPosition(PB_Total->Position() + 1);
        return;
    }
    HoldDisplay();
    PB_Total->SetPosition(PB_Total->Position() + 1);
    ShowLoggedLinesWhenDue();
}

void TFLog::FillProgress() { PB_Total->SetPosition(PB_Total->Max()); }

// Only the latest text held before the next showing reaches the label.
void TFLog::SetFileLabel(const AnsiString& text)
{
    if (!Lbl_Nfo->HandleAllocated()) {
        Lbl_Nfo->SetCaption(text);
        return;
    }
    HoldDisplay();
    heldLabel_ = text;
    ShowLoggedLinesWhenDue();
}

void TFLog::SetRunTitle(const AnsiString& text) { SetCaption(text); }

// The colour index is masked to 0-3 for the four-entry tables. Bullets are redrawn onto the row's
// background and cached by selection state and colour, and are remade only when that background
// changes.
void TFLog::LBLogDrawItem(TListBox& list, int index, HDC dc, const RECT& rect, TOwnerDrawState state)
{
    uint8_t style = uint8_t(list.Items().Objects(index));
    int colour = LineStyle::Colour(style) & 3;
    TCanvas canvas(dc);
    canvas.BrushColor = state.Selected ? clHighlight : clWindow;
    canvas.FillRect(rect);
    const COLORREF back = ColorToRGB(canvas.BrushColor);
    BulletCell& bullet = bulletCells_[state.Selected ? 1 : 0][colour];
    if (bullet.Back != back || bullet.Picture.Empty()) {
        bullet.Picture = BulletImages[colour].OnBackground(back);
        bullet.Back = back;
    }
    bullet.Picture.DrawTo(dc, rect.left + 4, rect.top + 3);
    canvas.Font = StyledFont(list.Font(), style);
    canvas.Font.Color = state.Selected ? clHighlightText : kLineColours[colour];
    // Text starts 16 pixels in, right of the bullet drawn at 4.
    canvas.TextOut(rect.left + 16, rect.top, list.Items()[index]);
}

bool TFLog::SaveProtocol(const AnsiString& fileName) const { return LBLog->Items().SaveToFile(fileName); }

// A failure is always logged as an error, whatever flags the caller gave for success.
void TFLog::LogProtocolSaved(bool saved, LogFlags flags)
{
    if (saved)
        AddLogLine(FormatText1(1160, ProtocolFileName), flags);
    else
        AddLogLine(FormatText1(1028, ProtocolFileName), lfError);
}

// The run happens once, inside the first activation, and occupies it until it ends.
void TFLog::FormActivate(TControl&)
{
    if (RunStarted)
        return;
    RunStarted = true;
    // The run keeps the window busy from here on: the window is drawn whole
    // before it starts.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RunAndEnd();
}

// The update runs from the trimmed command-line argument when there is exactly one, and otherwise
// from the program's own file. A run counts as cancelled only when RunUpdate still returned true,
// and it then takes the failure ending with RunWasCancelled set.
void TFLog::RunAndEnd()
{
    auto job = std::make_unique<UpdateJob>();
    InitUpdateJob(*job);
    AnsiString path = ParamCount() == 1 ? Trim(ParamStr(1)) : ModuleFileName();
    bool ok = false;
    try {
        ok = RunUpdate(*job, path, Phases);
    } catch (const std::exception& e) {
        // Whatever escaped the engine still ends the run as a failure with
        // its message in the log, the protocol saved and the window closable.
        StepLevel = 1;
        AddLogLine(FormatText1(1040, e.what()), lfError);
        AddLogLine(LoadLangStr(1006), lfFail);
        job->RunFailed = true;
        ok = false;
    }
    RunWasCancelled = job->RunCancelled && ok;
    if (ok && !job->RunCancelled) {
        EndAfterSuccess(*job);
        // LaunchPackage has freed the job and ended the application, so nothing more is shown.
        if (RunFinished)
            return; // the package was started and the program is ending
    } else {
        EndAfterFailure(*job);
    }
    ReleaseJob(job);
    ShowEndButton();
    RunFinished = true;
}

// The protocol is saved before the closing line is logged, so the file ends without it. Declining
// the question leaves the run to the end button.
void TFLog::EndAfterSuccess(UpdateJob& job)
{
    LogProtocolSaved(SaveProtocol(ProtocolFileName), lfSuccess);
    AddLogLine(job.ModeName + " завершено", lfSuccess);
    job.RecoveryStream.reset();
    if (FileExists(RecoveryFileName) && !DeleteFile(RecoveryFileName)) {
        // Left behind, it would make the next start undo this update.
        AddLogLine(FormatText1(1022, RecoveryFileName), lfError);
    }
    if (!AskYesNo(FormatText2(1170, job.ModeName, "QIR-5 " + job.TargetVersion)))
        return;
    RunUnsuccessful = false;
    LaunchPackage(job);
}

// Starts the package maximised, from the program's own startup info, in the package's EXE folder.
// The job is freed and RunFinished is set before the process starts, and the application ends
// whether or not it started.
bool TFLog::LaunchPackage(UpdateJob& job)
{
    STARTUPINFOW si{};
    si.cb = sizeof si;
    GetStartupInfoW(&si);
    si.dwFlags |= STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_MAXIMIZE;
    AnsiString program = job.DestDir + "EXE\\qir.exe";
    AnsiString workDir = job.DestDir + "EXE\\";
    SetCurrentDir(workDir);
    FreeUpdateJob(job);
    RunFinished = true;
    // The package checks its own mutex at start: let it go first.
    ProductMutex.Close();
    PROCESS_INFORMATION pi{};
    WideString wideProgram = ToWide(program);
    WideString wideDir = ToWide(workDir);
    bool started = CreateProcessW(wideProgram.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                  wideDir.c_str(), &si, &pi) != 0;
    if (started) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        ShowErrorBox(FormatText1(1028, "CreateProcess " + program));
    }
    Application->Terminate();
    return started;
}

// A cancelled run ends with the protocol alone. Otherwise the notice goes into the log, and also
// into a box when a recovery stream was open.
void TFLog::EndAfterFailure(UpdateJob& job)
{
    RunUnsuccessful = true;
    LogProtocolSaved(SaveProtocol(ProtocolFileName), lfError);
    if (RunWasCancelled)
        return;
    AnsiString notice = FormatText1(1172, ModuleFileName());
    AddLogLines(notice, lfError);
    if (job.RecoveryStream) {
        job.RecoveryStream.reset();
        ShowErrorBox(notice);
    }
}

// Frees the job's resources when there is a job, then drops it.
void TFLog::ReleaseJob(std::unique_ptr<UpdateJob>& job)
{
    if (job)
        FreeUpdateJob(*job);
    job.reset();
}

// Shows what is held, then swaps the label and bar for one button centred in the panel, and a
// button kept from an earlier call is detached and set up again. Its height is 25, or the
// picture's height plus 3 when that is taller; in a 584 by 41 client area a 25-high button goes at
// 232, 8.
void TFLog::ShowEndButton()
{
    ShowLoggedLines();
    Lbl_Nfo->SetVisible(false);
    PB_Total->SetVisible(false);
    if (!EndButton) {
        EndButton = &Make<TButton>(*this);
        EndButton->Name = "EndButton";
    } else {
        EndButton->SetParent(nullptr);
    }
    // OK look (IMGOK, caption OK) for a success or a cancelled run; otherwise IMGER and text 1006.
    bool okLook = !RunUnsuccessful || RunWasCancelled;
    TBitmap picture;
    picture.LoadFromResourceName(GetModuleHandleW(nullptr), okLook ? "IMGOK" : "IMGER");
    picture.Transparent = true;
    EndButton->SetCaption(okLook ? AnsiString("OK") : LoadLangStr(1006));
    int height = 25;
    if (height < picture.Height())
        height = picture.Height() + 3;
    EndButton->SetBounds((Pn->ClientWidth() - 120) / 2, (Pn->ClientHeight() - height) / 2, 120, height);
    EndButton->OnClick = [this](TControl& s) { EndButtonClick(s); };
    EndButton->SetParent(Pn);
    EndButton->SetIcon(picture.MakeIcon(EndButtonPictureGap));
    EndButton->SetDefault(true);
    EndButton->SetFocus();
}

void TFLog::EndButtonClick(TControl&) { Close(); }

// The window cannot close until the run has ended.
void TFLog::FormCloseQuery(TForm&, bool& canClose) { canClose = RunFinished; }

// Undoes FormCreate's error mode and releases both mutexes.
void TFLog::FormDestroy(TControl&)
{
    SetErrorMode(SavedErrorMode);
    StepCounters.clear();
    UpdateMutex.Close();
    ProductMutex.Close();
}
