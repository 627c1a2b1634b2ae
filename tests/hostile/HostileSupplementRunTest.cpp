// A damage of each kind of structure (the index, an item, a difference)
// through the real program in a supplement, which changes the package in
// place: the process ends as the engine's own table says, with the error
// button and its line, and the next start puts the package back byte for
// byte from its backup before it asks whether to go on.
#include "ProgramRun.h"

using namespace hostile;

TEST(HostileSupplementRun, AnIndexAnItemAndADifferenceFailAndTheNextStartPutsThePackageBack)
{
    std::vector<Case> cases = Pick(UnsafeNameCases(), {"name \"..\\outside.txt\""});
    // The new file's stream comes after the whole file and both differences
    // were applied: there is something to put back.
    for (const Case& c : Pick(CorruptStreamCases(), {"adler sum changed"}))
        cases.push_back(c);
    for (const Case& c : Pick(BrokenDiffCases(), {"copy past the end of the source"}))
        cases.push_back(c);
    ASSERT_EQ(cases.size(), 3u);
    ExpectAllGood(RunFailingCases(RunMode::Supplement, cases));
}

// An item that would replace the running update program itself: the run
// could not undo it, as the next start runs from that very file.
TEST(HostileSupplementRun, AnItemInThePlaceOfTheContainerIsRefused)
{
    const AnsiString name = "qir_update_" + UIntToStr(GetCurrentProcessId()) + ".exe";
    ContainerWriter w = ProgramSound(RunMode::Supplement);
    w.Items[ItNewFolder].Name = name;
    Sandbox s(RunMode::Supplement, w.Bytes(), name);
    const ProgramRun r = RunProgram(s);
    EXPECT_TRUE(FailedCleanly(s, r, s.Line("...Недопустимое имя файла в обновлении: \"{C}\"")));
}
