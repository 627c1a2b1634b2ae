/*
 * Owned components are deleted last made first, and components linked by FreeNotification are
 * unlinked and notified as one goes. DestroyComponent deletes one owned component by pointer, and
 * FindComponent searches the owned list in creation order. LoadingScope sets the loading flag on a
 * root, and its end calls Loaded on each directly owned component and then on the root.
 */
#include "ui/Component.h"

#include "rtl/StrUtils.h"

#include <algorithm>

TComponent::~TComponent()
{
    // Each pop runs an owned component's destructor, which may unlink itself from this object's
    // list. All owned components are gone before any linked component is notified.
    while (!owned_.empty())
        owned_.pop_back();
    // Copied: a notified component may unlink itself while we walk the list.
    std::vector<TComponent*> told = freeNotifies_;
    freeNotifies_.clear();
    for (TComponent* c : told) {
        // The entry pointing here is unlinked before Notification runs, so the handler never finds
        // this dying object in its own list.
        std::erase(c->freeNotifies_, this);
        c->Notification(this, opRemove);
    }
}

void TComponent::FreeNotification(TComponent* other)
{
    if (!other || other == this)
        return;
    // Both lists are checked for duplicates, so linking the same pair twice still leaves exactly
    // one entry on each side.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end())
        freeNotifies_.push_back(other);
    if (std::find(other->freeNotifies_.begin(), other->freeNotifies_.end(), this) == other->freeNotifies_.end())
        other->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other)
{
    if (!other)
        return;
    std::erase(freeNotifies_, other);
    std::erase(other->freeNotifies_, this);
}

void TComponent::DestroyComponent(TComponent* component)
{
    // Matched by pointer: a component owned by another is left untouched.
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& c) { return c.get() == component; });
    if (it == owned_.end())
        return;
    // Out of the list first: the component's own destruction may walk it.
    std::unique_ptr<TComponent> going = std::move(*it);
    owned_.erase(it);
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    // First match in creation order, or null when no name matches.
    for (const auto& c : owned_)
        if (SameText(c->Name, name))
            return c.get();
    return nullptr;
}

TComponent::LoadingScope::~LoadingScope()
{
    // Only the directly owned components are reached, in creation order, and the root comes last.
    for (int i = 0; i < root_.ComponentCount(); ++i)
        root_.Components(i)->Loaded();
    root_.Loaded();
}
