// The language box behind the bilingual label and check box: which text a
// control shows, how a switch swaps the texts, and when the event fires.
#include "Scopes.h"
#include "controls/UZLabel.h"
#include "controls/uzCheckBox.h"
#include "rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

// A label as a form entry makes it: created, then both texts written.
TZLabel& CancelLabel(TComponent& owner, ELang lang)
{
    // The scope lasts until the return, so the given language is in force while the label is made;
    // that language decides which text it shows.
    IFaceScope scope(lang);
    TZLabel& label = TComponent::Make<TZLabel>(owner);
    label.CaptionL().SetLRus("Отмена");
    label.CaptionL().SetLUkr("Вiдмiна");
    return label;
}

// Records the handler's calls; lastLang stays elg_End and lastSender null until a first call.
struct EventLog {
    int calls = 0;
    ELang lastLang = elg_End;
    TZLangBox* lastSender = nullptr;
    // The handler captures this, so the log must outlive its use; ignore goes into the cancel flag
    // and a non-empty replace becomes the text the box takes.
    TLangEvent Handler(bool ignore = false, AnsiString replace = {})
    {
        return [this, ignore, replace](TZLangBox* sender, ELang lang, AnsiString* value, bool& ign) {
            ++calls;
            lastLang = lang;
            lastSender = sender;
            if (!replace.empty())
                *value = replace;
            // Written on every call, overwriting the flag the box passed in; true keeps the old
            // language.
            ign = ignore;
        };
    }
};

} // namespace

TEST(LangBox, ShowsTheTextOfTheLanguageInForceAtCreation)
{
    struct Case {
        ELang lang;
        const char* shown;
        const char* aside;
    } cases[] = {{elg_Ukr, "Вiдмiна", "Отмена"}, {elg_Rus, "Отмена", "Вiдмiна"}};
    for (const Case& c : cases) {
        TComponent owner;
        TZLabel& label = CancelLabel(owner, c.lang);
        IFaceLang = c.lang == elg_Rus ? elg_Ukr : elg_Rus; // a later change reaches no existing control
        EXPECT_EQ(label.Caption(), c.shown);
        EXPECT_EQ(label.CaptionL().Lang(), c.lang);
        EXPECT_EQ(label.CaptionL().CurText(), c.shown);
        EXPECT_EQ(label.CaptionL().LRus(), "Отмена");
        EXPECT_EQ(label.CaptionL().LUkr(), "Вiдмiна");
        // IFaceLang is written directly, not through a scope, so it is set back to Ukrainian by
        // hand before the next pass.
        IFaceLang = elg_Ukr;
    }
}

TEST(LangBox, PlainCaptionOfTheFormEntryIsOverwrittenByTheMatchingText)
{
    for (ELang lang : {elg_Rus, elg_Ukr}) {
        IFaceScope scope(lang);
        TComponent owner;
        TZCheckBox& box = TComponent::Make<TZCheckBox>(owner);
        // Written first, this plain caption does not last: in the Russian pass the Russian text
        // replaces it.
        box.SetCaption("Чиста копія");
        box.CaptionL().SetLRus("Чистая копия");
        box.CaptionL().SetLUkr("Чиста копія");
        EXPECT_EQ(box.Caption(), lang == elg_Rus ? "Чистая копия" : "Чиста копія");
    }
}

TEST(LangBox, SwitchSwapsTextsAndFiresOnlyOnARealChange)
{
    TComponent owner;
    TZLabel& label = CancelLabel(owner, elg_Ukr);
    EventLog log;
    label.OnLangChange = log.Handler(); // assigned after the box exists: still heard
    label.CaptionL().WLang(elg_Rus);
    EXPECT_EQ(label.Caption(), "Отмена");
    EXPECT_EQ(label.CaptionL().LUkr(), "Вiдмiна");
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.lastLang, elg_Rus);
    // The sender is the language box behind the caption, not the label.
    EXPECT_EQ(log.lastSender, &label.CaptionL());
    // A switch to the language already in force fires nothing.
    label.CaptionL().WLang(elg_Rus);
    EXPECT_EQ(log.calls, 1);
    // Back to Ukrainian first, so the elg_End switch is a real change.
    label.CaptionL().WLang(elg_Ukr);
    label.CaptionL().WLang(elg_End); // taken as Russian
    EXPECT_EQ(label.CaptionL().Lang(), elg_Rus);
    EXPECT_EQ(label.Caption(), "Отмена");
}

TEST(LangBox, HandlerMayCancelOrChangeTheIncomingText)
{
    TComponent owner;
    TZLabel& label = CancelLabel(owner, elg_Ukr);
    EventLog log;
    label.OnLangChange = log.Handler(true);
    // The handler cancels, so language and caption stay Ukrainian.
    label.CaptionL().WLang(elg_Rus);
    EXPECT_EQ(label.CaptionL().Lang(), elg_Ukr);
    EXPECT_EQ(label.Caption(), "Вiдмiна");
    label.OnLangChange = log.Handler(false, "Отменить");
    // The replacement is shown while the stored Ukrainian text is left as it was.
    label.CaptionL().WLang(elg_Rus);
    EXPECT_EQ(label.Caption(), "Отменить");
    EXPECT_EQ(label.CaptionL().LUkr(), "Вiдмiна");
}

TEST(LangBox, NoEventWhileLoadingAndOnceAfterInit)
{
    TComponent form;
    EventLog log;
    TZLabel* label;
    {
        // While the form loads, a switch changes the text but raises no event.
        TComponent::LoadingScope loading(form);
        label = &CancelLabel(form, elg_Ukr);
        label->OnLangChange = log.Handler();
        label->CaptionL().WLang(elg_Rus);
        EXPECT_EQ(label->Caption(), "Отмена");
        EXPECT_EQ(log.calls, 0);
    }
    // Init fires the event once for the language in force, Russian from the switch made while
    // loading.
    label->CaptionL().Init();
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.lastLang, elg_Rus);
    label->CaptionL().WLang(elg_Ukr); // skipped once after Init
    EXPECT_EQ(log.calls, 1);
    // The skipped switch still changes the caption.
    EXPECT_EQ(label->Caption(), "Вiдмiна");
    label->CaptionL().WLang(elg_Rus);
    EXPECT_EQ(log.calls, 2);
}

TEST(LangBox, LangKindFollowsTheDocumentOrInterfaceLanguage)
{
    IFaceScope scope(elg_Rus);
    TComponent owner;
    TZLabel& label = CancelLabel(owner, elg_Rus);
    EXPECT_FALSE(label.CaptionL().StoredLangKind());
    label.CaptionL().WLangKind(elgkd_Document); // IDataLang stays Ukrainian
    EXPECT_EQ(label.CaptionL().LangKind(), elgkd_Document);
    // The document kind shows the Ukrainian text under a Russian interface and, unlike the default
    // kind, is stored.
    EXPECT_EQ(label.Caption(), "Вiдмiна");
    EXPECT_TRUE(label.CaptionL().StoredLangKind());
    label.CaptionL().WLangKind(elgkd_End); // means the interface
    EXPECT_EQ(label.CaptionL().LangKind(), elgkd_Interface);
    EXPECT_EQ(label.Caption(), "Отмена");
}

TEST(LangBox, CheckBoxBoxesShareOneEventAndTellThemselvesApartBySender)
{
    IFaceScope scope(elg_Ukr);
    TComponent owner;
    TZCheckBox& box = TComponent::Make<TZCheckBox>(owner);
    box.CaptionL().SetLRus("Ярлык");
    box.CaptionL().SetLUkr("Ярлик");
    box.HintL().SetLRus("Создать ярлык");
    box.HintL().SetLUkr("Створити ярлик");
    std::vector<TZLangBox*> senders;
    // One handler serves both boxes and tells them apart only by sender; it leaves the cancel flag
    // as passed, so both switches go through.
    box.OnLangChange = [&](TZLangBox* s, ELang, AnsiString*, bool&) { senders.push_back(s); };
    box.CaptionL().WLang(elg_Rus);
    box.HintL().WLang(elg_Rus);
    EXPECT_EQ(senders, (std::vector<TZLangBox*>{&box.CaptionL(), &box.HintL()}));
    EXPECT_EQ(box.Caption(), "Ярлык");
    EXPECT_EQ(box.Hint, "Создать ярлык");
}

TEST(LangBox, BindingToAPropertyThatIsNotATextIsRefused)
{
    TComponent owner;
    TZLabel& label = TComponent::Make<TZLabel>(owner);
    TLangEvent event;
    // Width holds no text, so binding the box to it throws Exception.
    EXPECT_THROW(TZLangBox(&label, &event, "Width"), Exception);
}
