/*
 * Makes the bar's menu; a form whose window already exists shows it at once.
 */
#include "ui/MainMenu.h"

#include "ui/Form.h"

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner)
{
    root_.menu_ = CreateMenu();
    if (auto* form = dynamic_cast<TForm*>(owner); form && form->HandleAllocated())
        AttachTo(form->Handle());
}
