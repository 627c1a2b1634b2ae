#include "messages/Utslang.h"

int LangIF = 1;
