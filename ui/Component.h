#pragma once
// Components own the components made for them and delete them with
// themselves, last made first. `Loaded` runs once a form's components have
// all been created and their properties set. Components are made with Make,
// which calls AfterConstruction once the object is whole.
#include "rtl/AnsiString.h"

#include <memory>
#include <utility>
#include <vector>

enum TOperation { opInsert, opRemove };

class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr) : owner_(owner) {}
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return int(owned_.size()); }
    TComponent* Components(int i) const { return owned_.at(size_t(i)).get(); }
    TComponent* FindComponent(const AnsiString& name) const;

    // Deletes the component made last.
    void DestroyLast()
    {
        if (!owned_.empty())
            owned_.pop_back();
    }
    // Deletes one component this one owns; nothing for any other.
    void DestroyComponent(TComponent* component);

    AnsiString Name;
    bool Loading() const { return loading_; }
    // Called after the form's builder has set every property.
    virtual void Loaded() { loading_ = false; }
    void BeginLoading() { loading_ = true; }

    // Asks to be told (Notification with opRemove) when `other` is destroyed;
    // the request holds both ways, so neither is left with a dangling pointer.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

    // Makes a component owned by `owner`; the reference stays valid as long as the owner.
    template <class T, class... Args>
    static T& Make(TComponent& owner, Args&&... args)
    {
        auto made = std::make_unique<T>(&owner, std::forward<Args>(args)...);
        T& ref = *made;
        ref.loading_ = owner.loading_;
        owner.owned_.push_back(std::move(made));
        static_cast<TComponent&>(ref).AfterConstruction();
        return ref;
    }
    // The same with the component's creation arguments written in place:
    // Make<TButton>(form, {.Control = {.Parent = &form, .Caption = "OK"}, .Default = true}).
    template <class T>
    static T& Make(TComponent& owner, const typename T::CreateArgs& args)
    {
        return Make<T, const typename T::CreateArgs&>(owner, args);
    }

    // Calls BeginLoading on construction and Loaded on every owned component,
    // in creation order, when the builder's scope ends.
    class LoadingScope {
    public:
        explicit LoadingScope(TComponent& root) : root_(root) { root_.BeginLoading(); }
        ~LoadingScope();

    private:
        TComponent& root_;
    };

protected:
    virtual void Notification(TComponent* component, TOperation operation) {}
    // Runs once the most derived constructor is done: what must call the
    // object's own overrides (a control making its window) waits until here.
    virtual void AfterConstruction() {}

private:
    TComponent* owner_;
    std::vector<TComponent*> freeNotifies_;
    std::vector<std::unique_ptr<TComponent>> owned_;
    bool loading_ = false;
};
