// The preparation phase is built step by step; until it exists, a run ends with a failure that says so, never with a
// pretended success.
#include "messages/Utslang.h"
#include "updater/uExecutor.h"
#include "updater/uMain.h"
#include "updater/uTexts.h"

namespace {

bool PhaseMissing()
{
    FLog->AddLogLine(LangIF == 1 ? "Этот этап в данной сборке программы не реализован"
                                 : "Цей етап у даній збірці програми не реалізовано",
                     lfError);
    return false;
}

} // namespace

bool PrepareUpdate(UpdateJob&, const AnsiString&) { return PhaseMissing(); }
