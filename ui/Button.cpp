/*
 * Implements the push button. The constructor only stores the Default, Cancel and TabStop
 * arguments. AfterConstruction applies Default and Cancel once a parent, and with it the form, is
 * known, since SetDefault and SetCancel register the button on that form. A BN_CLICKED notice
 * reflected from the parent reaches Click, which gives a ModalResult other than mrNone to the form
 * before OnClick runs.
 */
#include "ui/Button.h"

#include "ui/Form.h"

#include <utility>

TButton::TButton(TComponent* owner, const TButtonArgs& args)
    : TControl(owner, args.Control), ModalResult(args.ModalResult), default_(args.Default), cancelToBe_(args.Cancel),
      tabStop_(args.TabStop)
{
    SetParentColor(true);
}

void TButton::AfterConstruction()
{
    TControl::AfterConstruction();
    // Its form is known once it has its parent.
    if (default_)
        SetDefault(true);
    // std::exchange reads and clears cancelToBe_: the flag only carries the Cancel argument this
    // far, and from here the form's CancelButton holds that state.
    if (std::exchange(cancelToBe_, false))
        SetCancel(true);
}

TButton::~TButton()
{
    // The form must not keep a pointer to a destroyed button as its default or cancel button.
    if (TForm* form = OwningForm()) {
        if (form->DefaultButton == this)
            form->DefaultButton = nullptr;
        if (form->CancelButton == this)
            form->CancelButton = nullptr;
    }
    // The window goes before the icon it shows.
    DestroyHandle();
}

TForm* TButton::OwningForm() const
{
    for (TControl* p = Parent(); p; p = p->Parent())
        if (auto* form = dynamic_cast<TForm*>(p))
            return form;
    // The nearest parent that is a form wins; the owner is asked only when no parent is one.
    return dynamic_cast<TForm*>(Owner());
}

void TButton::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = L"BUTTON";
    p.Style |= (tabStop_ ? WS_TABSTOP : 0) | (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::CreateWnd()
{
    if (icon_)
        SendMessageW(Handle(), BM_SETIMAGE, IMAGE_ICON, LPARAM(icon_.Get()));
}

void TButton::SetDefault(bool value)
{
    default_ = value;
    if (TForm* form = OwningForm()) {
        if (value)
            form->DefaultButton = this;
        else if (form->DefaultButton == this)
            form->DefaultButton = nullptr;
    }
    // Without a window the style comes later from FillCreateParams, which reads default_.
    if (HandleAllocated())
        SendMessageW(Handle(), BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::SetCancel(bool value)
{
    if (TForm* form = OwningForm()) {
        if (value)
            form->CancelButton = this;
        else if (form->CancelButton == this)
            form->CancelButton = nullptr;
    }
}

void TButton::SetIcon(OwnedIcon icon)
{
    // The window lets the old icon go before it is destroyed.
    if (HandleAllocated())
        SendMessageW(Handle(), BM_SETIMAGE, IMAGE_ICON, LPARAM(icon.Get()));
    icon_ = std::move(icon);
}

void TButton::Click()
{
    if (TForm* form = OwningForm(); form && ModalResult != mrNone)
        form->ModalResult = ModalResult;
    if (OnClick)
        OnClick(*this);
}

bool TButton::Reflected(UINT msg, WPARAM wParam, LPARAM, LRESULT& result)
{
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        Click();
        result = 0;
        return true;
    }
    return false;
}
