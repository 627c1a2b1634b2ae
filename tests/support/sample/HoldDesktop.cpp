// Holds Wine's desktop for a whole test run: qir_hold_desktop <ready file>.
// The first process of a prefix that needs the desktop starts Wine's
// desktop process, which inherits that process's output and ends a second
// after the last process using the desktop has ended. Started by a test,
// it kept ctest waiting on that test's output until every other suite was
// done (past the test's time-out when the suites ran longer). Started by
// scripts/test.sh with no output, this program brings the desktop up,
// makes the ready file, and uses the desktop until the script ends it.
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2 || !GetDesktopWindow())
        return 2;
    HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE)
        return 1;
    CloseHandle(ready);
    Sleep(INFINITE);
    return 0;
}
