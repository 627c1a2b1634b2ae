#include "datafiles/Dcfg.h"

s_Cfg Cfg;
