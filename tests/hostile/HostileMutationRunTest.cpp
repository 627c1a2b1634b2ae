// Random mutations of an update's container through the real program:
// bytes of the container (never of the program in front) flipped, set,
// cut out, doubled or inserted, with a fixed seed. Each run ends with its
// end button, neither hanging nor crashing: failed, with a line that says
// why and the traces the next start removes, or succeeded, with nothing
// left behind; the package and everything around it stay as they were.
//
// QIR_MUTATIONS=n runs n mutations instead of 24.
#include "ProgramRun.h"

#include <algorithm>
#include <cstdio>

using namespace hostile;

TEST(HostileMutationRun, RandomMutationsOfAnUpdateFailCleanlyOrSucceedCleanly)
{
    const ContainerWriter sound = ProgramSound(RunMode::Update);
    ContainerLayout l;
    sound.Bytes(&l);
    std::mt19937 rng(20240612);
    std::vector<uint32_t> seeds(size_t(MutationCount(24)));
    for (uint32_t& seed : seeds)
        seed = rng();
    std::vector<int> failed(seeds.size(), 0);
    const auto reports = RunJobs(seeds.size(), [&](size_t i) {
        const AnsiString what = "mutation " + UIntToStr(uint32_t(i)) + " (seed " + UIntToStr(seeds[i]) + ")";
        Sandbox s(RunMode::Update, Mutated(sound, seeds[i], l.ContainerStart));
        const ProgramRun r = RunProgram(s);
        failed[i] = r.End == "OK" ? 0 : 1;
        const auto result = r.End == "OK" ? SucceededCleanly(s, r) : FailedCleanly(s, r, "");
        return CaseReport{what, bool(result), result.message(), r.Seconds};
    });
    ExpectAllGood(reports);
    const int failures = int(std::count(failed.begin(), failed.end(), 1));
    std::printf("%d mutations through the program: %d failed, %d succeeded\n", int(seeds.size()), failures,
                int(seeds.size()) - failures);
}
