/*
 * Builds and drives the protocol viewer: the constructor lays out a text pane over a button bar,
 * FormCreate scales it, and FormShow picks the first file. StartView loads every path, reading the
 * whole file at once under a title line, while the switch buttons go through SwitchTo, so a read
 * failure becomes a notice. Printing is handed to the PrintPrt hook.
 */
#include "messages/ViewPrt.h"

#include "datafiles/Usqirver.h"
#include "messages/Utscale.h"
#include "rtl/Exception.h"
#include "rtl/FileStream.h"
#include "ui/BevelPanel.h"
#include "ui/Button.h"
#include "ui/RichEdit.h"
#include "ui/ShowMessage.h"

#include <vector>

TViewPrt* ViewPrt = nullptr;
TPrintPrt PrintPrt;

namespace {

AnsiString ReadWholeFile(const AnsiString& path)
{
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    const int64_t size = file.Size();
    // A single buffer holds the whole file, so sizes above 256 MiB are refused, and so is a
    // negative size.
    if (size < 0 || size > int64_t(256) * 1024 * 1024)
        throw EReadError("The file " + path + " is too large to view");
    AnsiString text(size_t(size), '\0');
    if (size > 0)
        file.ReadBuffer(text.data(), size_t(size));
    return text;
}

} // namespace

TViewPrt::TViewPrt(TComponent* owner) : TForm(owner, {.Name = "ViewPrt", .Caption = "ViewPrt"})
{
    TComponent::LoadingScope loading(*this);
    BorderStyle = bsSizeToolWin;
    SetClientSize(769, 455);
    SetColor(clBtnFace);
    TFont font = InCourierNew(TFont{});
    font.Height = -11;
    SetFont(font);
    Position = poScreenCenter;

    Panel1 = &Make<TBevelPanel>(*this, TControlArgs{.Parent = this, .Name = "Panel1", .Align = alClient});
    LTxt = &Make<TRichEdit>(*this, {.Edit = {.Control = {.Parent = Panel1, .Name = "LTxt", .Align = alClient}, .ReadOnly = true},
                                    .WordWrap = false,
                                    .ScrollBars = ssBoth});
    LTxt->SetParentColor(true);
    Panel2 = &Make<TBevelPanel>(*this, TControlArgs{.Parent = this, .Name = "Panel2", .Height = 54, .Align = alBottom});
    kWar = &Make<TButton>(*this, {.Control = {.Parent = Panel2, .Name = "kWar", .Left = 16, .Top = 15, .Width = 85, .Height = 25}});
    kErr = &Make<TButton>(*this, {.Control = {.Parent = Panel2, .Name = "kErr", .Left = 110, .Top = 15, .Width = 75, .Height = 25}});
    kExit = &Make<TButton>(*this, {.Control = {.Parent = Panel2, .Name = "kExit", .Left = 680, .Top = 15, .Width = 73, .Height = 25}});
    Button1 = &Make<TButton>(*this, {.Control = {.Parent = Panel2, .Name = "Button1", .Left = 196, .Top = 16, .Width = 75, .Height = 25, .Caption = "Друк"}});
    kWar->OnClick = [this](TControl&) { kWarClick(); };
    kErr->OnClick = [this](TControl&) { kErrClick(); };
    kExit->OnClick = [this](TControl&) { kExitClick(); };
    Button1->OnClick = [this](TControl&) { Button1Click(); };
    OnCreate = [this](TControl&) { FormCreate(); };
    // shown_ keeps FormShow from running a second time when the opener has already called it
    // before showing the form.
    OnShow = [this](TControl&) {
        if (!shown_)
            FormShow();
    };

    kWar->SetCaption("Неточності");
    kErr->SetCaption("Помилки");
    kExit->SetCaption("Вихід");
    // The keyboard starts in the text, where the arrows and the page keys
    // read it; Escape leaves as "Вихід" does.
    ActiveControl = LTxt;
    kExit->SetCancel(true);
    // Nothing in the library prints: a button that did nothing would mislead.
    Button1->SetVisible(bool(PrintPrt));
    FinishCreate();
}

void TViewPrt::FormCreate()
{
    // x_Scale rebuilds every font as Arial, so the Courier New face of the text pane is put back
    // afterwards; in the other order it would be lost.
    xScaleSys::x_Scale(this);
    LTxt->SetFont(InCourierNew(LTxt->Font()));
}

void TViewPrt::StartView(const AnsiString& path)
{
    const AnsiString title = AnsiString("QIR-5 (") + QIRVER + ")       Перегляд файла " + path;
    SetCaption(title);
    LTxt->ClearLines();
    const AnsiString text = ReadWholeFile(path);
    // The title serves as both the caption and the first text line, joined to the file's text with
    // CR LF.
    LTxt->SetText(title + "\r\n" + text);
    // The caret goes to the start and is scrolled into view, so each newly loaded file opens at
    // its top.
    LTxt->SetSel(0, 0);
    SendMessageW(LTxt->Handle(), EM_SCROLLCARET, 0, 0);
}

void TViewPrt::FormShow()
{
    shown_ = true;
    // The switch buttons only make sense when both files are named; if either is missing, both are
    // hidden.
    if (PrtWar.empty() || PrtErr.empty()) {
        kWar->SetVisible(false);
        kErr->SetVisible(false);
    }
    if (PrtErr.empty()) {
        PrtCur = PrtWar;
        StartView(PrtWar);
    } else {
        PrtCur = PrtErr;
        StartView(PrtErr);
    }
}

void TViewPrt::SwitchTo(const AnsiString& path)
{
    PrtCur = path;
    try {
        StartView(path);
    } catch (const Exception& e) {
        ShowMessage(e.Message);
    }
}

void TViewPrt::kErrClick() { SwitchTo(PrtErr); }

void TViewPrt::kWarClick() { SwitchTo(PrtWar); }

void TViewPrt::kExitClick() { Close(); }

void TViewPrt::Button1Click()
{
    if (!PrintPrt)
        return;
    // The viewer stays hidden while the hook runs and is shown again afterwards.
    Hide();
    PrintPrt(LTxt, PrtCur);
    Show();
}
