// Placing a new form beside the main window: the arithmetic over the
// rectangles, then real forms on the screen.
#include "Scopes.h"
#include "WindowDriver.h"
#include "datafiles/Qirconst.h"
#include "messages/Uformpos.h"
#include "ui/Screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Right and bottom are edges one past the box, so Box(100, 50, 800, 600) is {100, 50, 900, 650}.
RECT Box(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

::testing::AssertionResult SameRect(const RECT& got, const RECT& want)
{
    // EqualRect compares all four edges; on a failure both rectangles are printed so the differing
    // edge can be seen.
    if (EqualRect(&got, &want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got {" << got.left << "," << got.top << "," << got.right << ","
                                         << got.bottom << "}, want {" << want.left << "," << want.top << ","
                                         << want.right << "," << want.bottom << "}";
}

// GetWindowRect gives the outer frame in screen coordinates, so it is comparable with Width() and
// Height() rather than with the client size.
RECT OnScreen(const TForm& form)
{
    RECT r;
    GetWindowRect(form.Handle(), &r);
    return r;
}

// It differs from TForm only in the class name it reports. The real-forms test expects a shown
// form of this class not to serve as an anchor, where a plain form standing further down does.
class TFWait : public TForm {
public:
    using TForm::TForm;
    AnsiString ClassName() const override { return "TFWait"; }
};

} // namespace

TEST(FormPlacement, AnchorOffsetsKeepTheFormInsideTheMainWindow)
{
    // The expected boxes below write these offsets as literal 4s.
    ASSERT_EQ(LeftOfs, 4);
    ASSERT_EQ(TopOfs, 4);
    const RECT main = Box(100, 50, 800, 600); // right 900, bottom 650
    struct Case {
        const char* what;
        RECT form;
        TSizeConstraints constraints;
        // Each entry pairs a form's rectangle with a flag: true marks what the case texts call a
        // free form, false a fixed one.
        std::vector<TFormPlace> others;
        RECT want;
    };
    // A free form counts as the anchor only if its left and top both lie strictly beyond the main
    // window's; equal edges, as at left 100 or top 50, are passed over. For the last case,
    // offsetting from the anchor gives 604, 504, so the right edge would be 1004 against 900 and
    // the bottom 804 against 650. The form is moved back to 500, 350 so that its edges meet the
    // main window's.
    const Case cases[] = {
        {"alone: 4 right of and below the main corner", Box(0, 0, 300, 200), {}, {}, Box(104, 54, 300, 200)},
        {"wider than the main window: its width and left edge", Box(0, 0, 1000, 200), {}, {}, Box(100, 54, 800, 200)},
        {"taller: its height and top edge", Box(0, 0, 300, 900), {}, {}, Box(104, 50, 300, 600)},
        {"a minimum width above the main window's wins", Box(0, 0, 1000, 200), {.MinWidth = 850}, {},
         Box(100, 54, 850, 200)},
        {"a minimum below the form's size changes nothing", Box(0, 0, 300, 200), {.MinWidth = 10, .MinHeight = 10},
         {}, Box(104, 54, 300, 200)},
        {"a free form further right and down is the anchor", Box(0, 0, 200, 100), {},
         {{Box(300, 200, 100, 100), true}}, Box(304, 204, 200, 100)},
        {"a free form not further down is passed over", Box(0, 0, 200, 100), {},
         {{Box(300, 50, 100, 100), true}, {Box(100, 300, 50, 50), true}, {Box(400, 300, 10, 10), true}},
         Box(404, 304, 200, 100)},
        {"a fixed form is the anchor wherever it is", Box(0, 0, 200, 100), {},
         {{Box(20, 10, 100, 100), false}, {Box(400, 300, 10, 10), true}}, Box(24, 14, 200, 100)},
        {"only the first anchor counts", Box(0, 0, 200, 100), {},
         {{Box(400, 300, 10, 10), true}, {Box(20, 10, 100, 100), false}}, Box(404, 304, 200, 100)},
        {"near the far corner: moved back until the edges meet", Box(0, 0, 400, 300), {},
         {{Box(600, 500, 100, 100), true}}, Box(500, 350, 400, 300)},
    };
    // The form's size goes in through its rectangle; only its position and any clamped width or
    // height change.
    for (const Case& c : cases)
        EXPECT_TRUE(SameRect(CalcFormPos(c.form, c.constraints, main, c.others), c.want)) << c.what;

    // A main window left of the screen's origin: a form pushed back left of
    // 0 stops at 0.
    EXPECT_TRUE(SameRect(CalcFormPos(Box(0, 0, 900, 100), {}, Box(-800, 0, 800, 600), {}), Box(0, 4, 800, 100)));
}

// SetFormPos returns true when it has placed the form. The neighbour and wait forms stand 100/60
// and 200/30 right of and below the main window, both further down.
TEST(FormPlacement, RealFormsTakeTheirPlaceBesideTheMainWindowAndItsNeighbour)
{
    TComponent owner;
    TForm& main = TestForm(owner, "Main window", 0, 500, 300);
    MainFormScope mainForm(&main);
    main.FinishCreate();
    main.Show();
    const RECT mainRect = OnScreen(main);

    // Finishes creation and hands the form back, so Make and FinishCreate can be written as one
    // expression.
    auto make = [&](TForm& form) -> TForm& {
        form.FinishCreate();
        return form;
    };
    TForm& neighbour = make(TComponent::Make<TForm>(
        owner, {.Caption = "Neighbour", .Left = int(mainRect.left) + 100, .Top = int(mainRect.top) + 60,
                .ClientWidth = 150, .ClientHeight = 60, .BorderStyle = bsDialog}));
    TForm& wait = make(TComponent::Make<TFWait>(
        owner, {.Caption = "Wait", .Left = int(mainRect.left) + 200, .Top = int(mainRect.top) + 30,
                .ClientWidth = 150, .ClientHeight = 60, .BorderStyle = bsDialog}));
    TForm& placed = make(TComponent::Make<TForm>(
        owner, {.Caption = "Placed", .ClientWidth = 200, .ClientHeight = 80, .BorderStyle = bsDialog}));
    // The size is captured once; placements narrower than the main window must keep it.
    const int w = placed.Width(), h = placed.Height();

    // The waiting window, shown and further down, is no anchor; the main
    // window, first in the list once it is active again, is skipped.
    wait.Show();
    main.Show();
    // Waits until Screen lists the main window first, so SetFormPos sees the order that the Show
    // calls produced rather than the order before them.
    ASSERT_TRUE(PumpUntil([&] { return Screen->Forms(0) == &main; }, 3000));
    EXPECT_TRUE(SetFormPos(&placed));
    EXPECT_TRUE(SameRect(OnScreen(placed), Box(mainRect.left + 4, mainRect.top + 4, w, h)));

    // A plain form there is the anchor.
    neighbour.Show();
    main.Show();
    ASSERT_TRUE(PumpUntil([&] { return Screen->Forms(0) == &main; }, 3000));
    EXPECT_TRUE(SetFormPos(&placed));
    // The anchor is now the neighbour, so the form sits 4 right of and below the neighbour's
    // corner.
    EXPECT_TRUE(SameRect(OnScreen(placed), Box(neighbour.Left() + 4, neighbour.Top() + 4, w, h)));

    // Wider than the main window: its width, at its left edge.
    neighbour.Hide();
    // At 700 wide the form is wider than the 500-wide main window. It is given the main window's
    // width and left edge, while its top still takes the offset of 4.
    placed.SetBounds(0, 0, 700, h);
    EXPECT_TRUE(SetFormPos(&placed));
    EXPECT_TRUE(SameRect(OnScreen(placed), Box(mainRect.left, mainRect.top + 4, mainRect.right - mainRect.left, h)));
}

// For each of these forms SetFormPos returns false and the window rectangle is left exactly as it
// was.
TEST(FormPlacement, MaximisedAlignedAndCentredFormsStayWhereTheyAre)
{
    TComponent owner;
    TForm& main = TestForm(owner, "Main window", 0, 400, 250);
    MainFormScope mainForm(&main);
    main.FinishCreate();
    main.Show();

    TForm& maximised = TComponent::Make<TForm>(owner, {.Caption = "Maximised", .ClientWidth = 100, .ClientHeight = 50});
    maximised.FinishCreate();
    maximised.SetWindowState(wsMaximized);
    maximised.Show();
    // The rectangle is read only once the window reports it is zoomed, so the comparison uses the
    // maximised size.
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(maximised.Handle()) != 0; }, 3000));
    const RECT before = OnScreen(maximised);
    EXPECT_FALSE(SetFormPos(&maximised));
    EXPECT_TRUE(SameRect(OnScreen(maximised), before));
    maximised.Hide();

    // A fresh form for each centring position, each checked right after creation before anything
    // else moves it.
    for (TPosition position : {poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter}) {
        TForm& centred = TComponent::Make<TForm>(
            owner, {.Caption = "Centred", .ClientWidth = 120, .ClientHeight = 60, .Position = position});
        centred.FinishCreate();
        const RECT at = OnScreen(centred);
        EXPECT_FALSE(SetFormPos(&centred)) << position;
        EXPECT_TRUE(SameRect(OnScreen(centred), at)) << position;
    }

    TForm& aligned = TComponent::Make<TForm>(owner, {.Caption = "Aligned", .Left = 30, .Top = 40, .ClientWidth = 90,
                                                     .ClientHeight = 50});
    aligned.FinishCreate();
    aligned.SetAlign(alTop);
    const RECT at = OnScreen(aligned);
    EXPECT_FALSE(SetFormPos(&aligned));
    EXPECT_TRUE(SameRect(OnScreen(aligned), at));
}

// The framework's own centring, checked to within a pixel because halving odd sizes rounds. For
// the screen only the horizontal centre is checked.
TEST(FormPlacement, CentredPositionsCentreTheNewWindow)
{
    TComponent owner;
    TForm& main = TestForm(owner, "Main window", 0, 400, 250);
    MainFormScope mainForm(&main);
    main.FinishCreate();
    const RECT mainRect = OnScreen(main);
    TForm& overMain = TComponent::Make<TForm>(
        owner, {.Caption = "Over the main form", .ClientWidth = 120, .ClientHeight = 60, .Position = poMainFormCenter});
    overMain.FinishCreate();
    const RECT r = OnScreen(overMain);
    EXPECT_NEAR((r.left + r.right) / 2, (mainRect.left + mainRect.right) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, (mainRect.top + mainRect.bottom) / 2, 1);

    TForm& overScreen = TComponent::Make<TForm>(
        owner, {.Caption = "Over the screen", .ClientWidth = 120, .ClientHeight = 60, .Position = poScreenCenter});
    overScreen.FinishCreate();
    const RECT s = OnScreen(overScreen);
    EXPECT_NEAR((s.left + s.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
}

// The constraints are set before creation finishes and clamp both ways: 50 by 50 becomes the
// minimum 150 by 90, and 900 by 900 becomes the maximum 400 by 300.
TEST(FormPlacement, ConstraintsHoldForEveryChangeOfSize)
{
    TComponent owner;
    TForm& form = TComponent::Make<TForm>(owner, {.Caption = "Constrained", .Left = 20, .Top = 20,
                                                  .ClientWidth = 200, .ClientHeight = 100});
    form.Constraints = {.MinWidth = 150, .MinHeight = 90, .MaxWidth = 400, .MaxHeight = 300};
    form.FinishCreate();
    form.SetBounds(20, 20, 50, 50);
    EXPECT_TRUE(SameRect(OnScreen(form), Box(20, 20, 150, 90)));
    form.SetBounds(20, 20, 900, 900);
    EXPECT_TRUE(SameRect(OnScreen(form), Box(20, 20, 400, 300)));
}
