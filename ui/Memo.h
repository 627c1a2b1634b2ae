#pragma once
// A field of several lines: an edit window that breaks its lines at CR LF
// and, with WordWrap, wraps them at its width (a soft wrap adds nothing to
// the text). It is an edit in every other way: text, selection, change and
// double-click events. Escape in it is its form's cancel, as in any other
// control of the form (the edit window itself would close its parent).
#include "rtl/StringList.h"
#include "ui/Edit.h"

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

struct TMemoArgs {
    TEditArgs Edit;
    bool WordWrap = true;
    TScrollStyle ScrollBars = ssNone;
};

class TCustomMemo : public TEdit {
public:
    using CreateArgs = TMemoArgs;
    explicit TCustomMemo(TComponent* owner, const TMemoArgs& args = {})
        : TEdit(owner, args.Edit), wordWrap_(args.WordWrap), scrollBars_(args.ScrollBars)
    {
    }

    // The lines as the text holds them (CR LF, CR or LF end a line; soft
    // wraps do not).
    TStringList Lines() const;
    // The lines joined with CR LF between them (none after the last).
    void SetLines(const TStringList& lines);
    void AddLine(const AnsiString& line);
    void ClearLines() { SetText(""); }
    // Lines as shown, soft wraps included; 1 for an empty memo.
    int LineCount() const;

    bool WordWrap() const { return wordWrap_; }
    // Changing either remakes the window (the edit class fixes them at
    // creation); text, selection and focus are kept.
    void SetWordWrap(bool wrap);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle bars);

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Recreate();

private:
    bool wordWrap_;
    TScrollStyle scrollBars_;
};

class TMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
};
