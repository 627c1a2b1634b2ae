#include "WriteFaults.h"

#include "datafiles/Dnewcopy.h"

WriteFaults::WriteFaults(std::function<bool(const Call&)> counted, std::function<bool(int n, const Call&)> fails)
    : state_(std::make_shared<State>())
{
    auto check = [state = state_, counted, fails](const Call& call) {
        if (!counted(call))
            return false;
        const int n = ++state->count;
        if (!fails(n, call))
            return false;
        ++state->failed;
        return true;
    };
    SFileFault = [check](const SFile& file, SFileCall call) {
        return call != SFileCall::Open && check({file.Name(), &file, call});
    };
    NewCopyFault = [check](const AnsiString& physical) { return check({physical, nullptr, SFileCall::Write}); };
}

namespace {

auto FailsAt(int failAt, bool lasting)
{
    return [failAt, lasting](int n, const auto&) { return failAt > 0 && (n == failAt || (lasting && n > failAt)); };
}

} // namespace

WriteFaults::WriteFaults(const AnsiString& name, int failAt, bool lasting)
    : WriteFaults([name](const Call& call) { return call.File && call.Kind == SFileCall::Write && call.Name == name; },
                  FailsAt(failAt, lasting))
{
}

WriteFaults WriteFaults::OnDisk(const AnsiString& folder, int failAt, bool lasting)
{
    return WriteFaults([folder](const Call& call) { return call.Name.compare(0, folder.size(), folder) == 0; },
                       FailsAt(failAt, lasting));
}

WriteFaults WriteFaults::OfFiles(std::function<bool(const SFile&)> mine, int failAt, bool cutToo)
{
    auto cutFailed = std::make_shared<bool>(false);
    return WriteFaults([mine](const Call& call) { return call.File && mine(*call.File); },
                       [failAt, cutToo, cutFailed](int n, const Call& call) {
                           if (failAt <= 0)
                               return false;
                           if (n == failAt)
                               return true;
                           if (!cutToo || *cutFailed || n < failAt || call.Kind != SFileCall::Size)
                               return false;
                           *cutFailed = true;
                           return true;
                       });
}

WriteFaults WriteFaults::OfFiles(std::function<bool(const SFile&)> mine, std::function<bool(SFileCall)> fails)
{
    return WriteFaults([mine](const Call& call) { return call.File && mine(*call.File); },
                       [fails](int, const Call& call) { return fails(call.Kind); });
}

WriteFaults::~WriteFaults()
{
    SFileFault = nullptr;
    NewCopyFault = nullptr;
}
