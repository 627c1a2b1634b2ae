#include "ui/Component.h"

#include "rtl/StrUtils.h"

TComponent::~TComponent()
{
    while (!owned_.empty())
        owned_.pop_back();
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    for (const auto& c : owned_)
        if (SameText(c->Name, name))
            return c.get();
    return nullptr;
}

TComponent::LoadingScope::~LoadingScope()
{
    for (int i = 0; i < root_.ComponentCount(); ++i)
        root_.Components(i)->Loaded();
    root_.Loaded();
}
