#pragma once
// A test window holding one edit field, made (not yet shown).
#include "WindowDriver.h"
#include "ui/Edit.h"

struct EditWindow {
    TComponent owner;
    TForm& form;
    TEdit& edit;

    EditWindow(const AnsiString& caption, int slot)
        : form(TestForm(owner, caption, slot, 220, 40)), edit(TComponent::Make<TEdit>(form))
    {
        edit.SetBounds(8, 8, 200, 22);
        edit.SetParent(&form);
        form.FinishCreate();
    }
};
