// Hostile containers through the real program in an update (the package
// copied to a new folder chosen in the destination dialog): the damages of
// the engine's table, each run as its own process in a sandbox and driven
// to its end. Every run ends with the error button and a line that says
// why; the package stays byte for byte, nothing is written beside it; a
// damage found before the copy leaves no trace but the protocol, one found
// after it leaves the new folder and the recovery file that names it, and
// the next start removes the folder before it asks anything.
//
// QIR_HOSTILE_JOBS=n runs n programs at once (4); QIR_HOSTILE_TRACE=1
// prints each case's time and outcome.
#include "ProgramRun.h"

using namespace hostile;

namespace {

std::vector<Case> Failing(std::initializer_list<std::vector<Case>> tables)
{
    std::vector<Case> all;
    for (const std::vector<Case>& table : tables)
        for (const Case& c : table)
            if (!Succeeds(c))
                all.push_back(c);
    return all;
}

} // namespace

// The file's own sum refuses a cut at any boundary (one of each kind of
// structure here; the engine's table has them all); a cut whose sum was
// made to fit is refused by the index.
TEST(HostileUpdateRun, ACutContainerIsRefusedBeforeTheDestinationIsAsked)
{
    const ContainerWriter sound = ProgramSound(RunMode::Update);
    const std::vector<Case> cuts =
        Pick(CutCases(sound), {"cut at container start", "cut at item 1 kind", "cut at item 1 name",
                               "cut at item 2 half payload", "cut at entry table", "cut at entry 3",
                               "cut at entry count", "cut at target version", "cut at build count",
                               "cut at file length", "cut at file sum"});
    ASSERT_EQ(cuts.size(), 11u);
    ExpectAllGood(RunFailingCases(RunMode::Update, Failing({cuts, RightSumCutCases(sound)})));
}

// Fields of the trailer, of a whole file's item and of a difference's at
// 0, at their largest value and one past the file: refused by the index
// before the dialog, or by the item's checks after the copy.
TEST(HostileUpdateRun, EveryFieldAtZeroItsMaximumAndPastTheFileFailsCleanly)
{
    const ContainerWriter sound = ProgramSound(RunMode::Update);
    ExpectAllGood(RunFailingCases(RunMode::Update,
                                  Failing({FieldCases(TrailerFields(), sound), FieldCases(ItemFields(), sound)})));
}

// The image in front damaged where the container's start comes from. The
// built program is started with the container's path, as Windows would
// refuse to start the damaged image itself.
TEST(HostileUpdateRun, AnImageThatLeadsNowhereIsRefused)
{
    const ContainerWriter sound = ProgramSound(RunMode::Update);
    const PeFieldsAt at = PeFieldsOf(sound.Image);
    const AnsiString D = Damaged, E = NoContainer, S = AsSound;
    const std::vector<Field> fields = {
        {"e_lfanew", false, [at](ContainerWriter& w, uint32_t v) { PutLe(w.Image, at.LfaNew, v, 4); }, {E, E, E}},
        // Zero headers follow the real ones: they end the image where it ends.
        {"NumberOfSections", true,
         [at](ContainerWriter& w, uint32_t v) { PutLe(w.Image, at.SectionCount, v, 2); }, {E, S, S}},
        // 0: the second section's offset is taken, which puts the start
        // past the end of the file behind the program's code.
        {"PointerToRawData", false, [at](ContainerWriter& w, uint32_t v) { PutLe(w.Image, at.FirstRaw, v, 4); },
         {E, E, E}},
        // 0: the start falls inside the image, whose bytes are no items.
        {"SizeOfRawData", false, [at](ContainerWriter& w, uint32_t v) { PutLe(w.Image, at.SecondSize, v, 4); },
         {D, E, E}},
    };
    std::vector<Case> cases = Failing({FieldCases(fields, sound), Pick(CutCases(sound), {"cut at inside the image"})});
    Answers answers;
    answers.ContainerAsArgument = true;
    ExpectAllGood(RunFailingCases(RunMode::Update, cases, answers));
}

// Names that reach outside the package or name a device, repeated names,
// texts that would break a line of the log and protocol, unknown kinds and
// counts that do not fit: all refused before the dialog.
TEST(HostileUpdateRun, UnsafeNamesUnknownKindsAndHugeCountsAreRefusedBeforeTheDestinationIsAsked)
{
    ExpectAllGood(
        RunFailingCases(RunMode::Update, Failing({UnsafeNameCases(), BrokenTextCases(), KindAndCountCases()})));
}

// Found only when the item is unpacked or patched in the new folder.
TEST(HostileUpdateRun, ACorruptStreamOrABrokenDifferenceFailsInTheNewFolderWhichTheNextStartRemoves)
{
    ExpectAllGood(RunFailingCases(RunMode::Update, Failing({CorruptStreamCases(), BrokenDiffCases()})));
}
