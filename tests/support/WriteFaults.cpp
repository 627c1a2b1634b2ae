#include "WriteFaults.h"

#include "datafiles/Dnewcopy.h"
#include "datafiles/Dsfile.h"

WriteFaults::WriteFaults(std::function<bool(const AnsiString& name, bool write)> counted, int failAt, bool lasting)
    : count_(std::make_shared<int>(0))
{
    auto fails = [count = count_, counted, failAt, lasting](const AnsiString& name, bool write) {
        if (!counted(name, write))
            return false;
        const int n = ++*count;
        return failAt > 0 && (n == failAt || (lasting && n > failAt));
    };
    SFileFault = [fails](const SFile& file, SFileCall call) {
        return call != SFileCall::Open && fails(file.Name(), call == SFileCall::Write);
    };
    NewCopyFault = [fails](const AnsiString& physical) { return fails(physical, false); };
}

WriteFaults::WriteFaults(const AnsiString& name, int failAt, bool lasting)
    : WriteFaults([name](const AnsiString& file, bool write) { return write && file == name; }, failAt, lasting)
{
}

WriteFaults WriteFaults::OnDisk(const AnsiString& folder, int failAt, bool lasting)
{
    return WriteFaults([folder](const AnsiString& file, bool) { return file.compare(0, folder.size(), folder) == 0; },
                       failAt, lasting);
}

WriteFaults::~WriteFaults()
{
    SFileFault = nullptr;
    NewCopyFault = nullptr;
}
