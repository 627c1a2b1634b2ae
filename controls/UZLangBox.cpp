/*
 * Language box: reads and writes its control's Caption or Hint and keeps the other language's text
 * in otherText_. WLang swaps the two after the optional event agrees. The globals give every new
 * box its starting language and give WLangKind its target.
 */
#include "controls/UZLangBox.h"

#include "rtl/Exception.h"
#include "ui/Control.h"

ELang IFaceLang = elg_Ukr;
ELang IDataLang = elg_Ukr;

TZLangBox::TZLangBox(TControl* control, TLangEvent* event, const AnsiString& propName)
    : control_(control), lang_(IFaceLang), langEvent_(event)
{
    // The controls publish exactly these two text properties; binding to
    // anything else would write nowhere, so it is refused here.
    if (!control || (propName != "Caption" && propName != "Hint"))
        throw Exception("TZLangBox: no text property \"" + propName + "\"");
    hint_ = propName == "Hint";
}

AnsiString TZLangBox::ReadProp() const { return hint_ ? control_->Hint : control_->Caption(); }

void TZLangBox::WriteProp(const AnsiString& text)
{
    if (hint_)
        control_->Hint = text;
    else
        control_->SetCaption(text);
}

// Index 2 and the current language read the control; any other index reads the stored text.
AnsiString TZLangBox::RText(int index) const
{
    if (index == lang_ || index == 2)
        return ReadProp();
    return otherText_;
}

void TZLangBox::WText(int index, const AnsiString& text)
{
    if (index == lang_ || index == 2)
        WriteProp(text);
    else
        otherText_ = text;
}

// Invalid values become Russian. The event is skipped while the control loads and on the one
// switch after Init; that skipped switch, or a switch with no handler, clears the skip flag.
void TZLangBox::WLang(ELang value)
{
    if (value == elg_End || (value != elg_Rus && value != elg_Ukr))
        value = elg_Rus;
    if (value == lang_)
        return;
    bool ignore = false;
    if (langEvent_ && *langEvent_ && !control_->Loading() && !skipEvent_)
        (*langEvent_)(this, value, &otherText_, ignore);
    else
        skipEvent_ = false;
    if (ignore)
        return;
    lang_ = value;
    // The shown text goes aside, and the stored one, possibly edited by the handler, goes into the
    // control.
    AnsiString shown = ReadProp();
    WriteProp(otherText_);
    otherText_ = shown;
}

void TZLangBox::WLangKind(ELgKnd value)
{
    if (value != elgkd_Interface && value != elgkd_Document)
        value = elgkd_Interface;
    if (value == langKind_)
        return;
    langKind_ = value;
    WLang(value == elgkd_Document ? IDataLang : IFaceLang);
}

// skipEvent_ is set before the handler runs, so the next switch is silent. Unless the handler
// cancels, its text goes into the control.
void TZLangBox::Init()
{
    AnsiString text = RText(lang_);
    skipEvent_ = true;
    bool ignore = false;
    if (langEvent_ && *langEvent_)
        (*langEvent_)(this, lang_, &text, ignore);
    if (!ignore)
        WText(2, text);
}
