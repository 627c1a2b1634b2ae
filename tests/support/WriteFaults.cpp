/*
 * Injects failures into the library's file calls through the SFileFault and NewCopyFault hooks.
 * Each WriteFaults owns a State and registers it in one static list; the hooks it installs ask
 * every registered state about each call. A state counts only the calls its counted predicate
 * picks, numbering them from 1, and its fails rule decides from that number (or from the call's
 * kind) whether the call fails. Open calls are filtered out before any state sees them. Destroying
 * a WriteFaults unregisters its state, and the hooks are cleared only when the last one goes.
 */
#include "WriteFaults.h"

#include "datafiles/Dnewcopy.h"

#include <algorithm>

// A function-local static exists before the first constructor uses it, whatever order other
// statics are initialised in.
std::vector<WriteFaults::State*>& WriteFaults::Alive()
{
    static std::vector<State*> alive;
    return alive;
}

bool WriteFaults::State::Fails(const Call& call)
{
    if (!counted(call))
        return false;
    // Uncounted calls neither move count nor fail, so n is the call's place among this state's own
    // picks only.
    const int n = ++count;
    if (!fails(n, call))
        return false;
    ++failed;
    return true;
}

bool WriteFaults::AnyFails(const Call& call)
{
    // Each sees the call, so that each counts its own.
    bool fails = false;
    for (State* state : Alive())
        fails |= state->Fails(call);
    return fails;
}

WriteFaults::WriteFaults(std::function<bool(const Call&)> counted, std::function<bool(int n, const Call&)> fails)
    : state_(std::make_unique<State>())
{
    state_->counted = std::move(counted);
    state_->fails = std::move(fails);
    Alive().push_back(state_.get());
    // Every constructor reassigns the same stateless lambdas, so making a second WriteFaults does
    // not disturb the first one's counting.
    SFileFault = [](const SFile& file, SFileCall call) {
        return call != SFileCall::Open && AnyFails({file.Name(), &file, call});
    };
    // A new copy has no open file, so it reaches the states as a Write with File null; only
    // counters that do not need File, such as OnDisk's, can pick it.
    NewCopyFault = [](const AnsiString& physical) { return AnyFails({physical, nullptr, SFileCall::Write}); };
}

namespace {

// The call numbered failAt fails, and after it what then says.
auto Failing(int failAt, WriteFaults::Then then)
{
    using Then = WriteFaults::Then;
    // Shared so that every copy of the rule held by the std::function sees one flag, and CutToo
    // fails at most one Size call.
    auto cutFailed = std::make_shared<bool>(false);
    return [failAt, then, cutFailed](int n, const auto& call) {
        // Example with failAt 3 and CutToo: n 1 and 2 pass, n 3 fails, a Write at n 4 passes, the
        // first Size at n 5 fails, and a Size at n 6 passes. With failAt 0 nothing fails, but
        // count still grows.
        if (failAt <= 0 || n < failAt)
            return false;
        if (n == failAt || then == Then::Lasting)
            return true;
        if (then != Then::CutToo || *cutFailed || call.Kind != SFileCall::Size)
            return false;
        *cutFailed = true;
        return true;
    };
}

WriteFaults::Then LastingOr(bool lasting) { return lasting ? WriteFaults::Then::Lasting : WriteFaults::Then::Nothing; }

} // namespace

WriteFaults::WriteFaults(const AnsiString& name, int failAt, bool lasting)
    : WriteFaults([name](const Call& call) { return call.File && call.Kind == SFileCall::Write && call.Name == name; },
                  Failing(failAt, LastingOr(lasting)))
{
}

WriteFaults WriteFaults::OnDisk(const AnsiString& folder, int failAt, bool lasting)
{
    return OnDisk(folder, failAt, LastingOr(lasting));
}

WriteFaults WriteFaults::OnDisk(const AnsiString& folder, int failAt, Then then)
{
    // A plain prefix match on the name, for a call of any kind, whether through an open file or a
    // new copy.
    return WriteFaults([folder](const Call& call) { return call.Name.compare(0, folder.size(), folder) == 0; },
                       Failing(failAt, then));
}

WriteFaults WriteFaults::OfFiles(std::function<bool(const SFile&)> mine, int failAt, Then then)
{
    return WriteFaults([mine](const Call& call) { return call.File && mine(*call.File); }, Failing(failAt, then));
}

WriteFaults WriteFaults::OfFiles(std::function<bool(const SFile&)> mine, std::function<bool(SFileCall)> fails)
{
    // The number n is ignored: each picked call whose kind fails accepts fails, wherever it falls
    // in the order.
    return WriteFaults([mine](const Call& call) { return call.File && mine(*call.File); },
                       [fails](int, const Call& call) { return fails(call.Kind); });
}

WriteFaults::~WriteFaults()
{
    std::vector<State*>& alive = Alive();
    alive.erase(std::remove(alive.begin(), alive.end(), state_.get()), alive.end());
    // Hooks stay installed while any other fault is alive, so nested faults keep working.
    if (alive.empty()) {
        SFileFault = nullptr;
        NewCopyFault = nullptr;
    }
}
