#pragma once
// A list of untyped item pointers, as the framework's list: the items are
// the caller's; the list owns only its slots.
#include <vector>

using TList = std::vector<void*>;
