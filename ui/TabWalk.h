#pragma once
// The order in which the dialog keys walk a window's controls: the tab
// order of the controls (TControl::TabOrder), not the order of the windows,
// which moving or re-parenting a window at showing changes. The controls
// inside a container that takes part in the walk (WS_EX_CONTROLPARENT)
// come where the container stands, after it when it is a stop itself;
// hidden and disabled windows are left out with all they hold.
#include <windows.h>

// A window's answer to WM_GETDLGCODE, for the key in msg when given: what
// the dialog keys leave to it and what kind of control it is.
LRESULT DialogCode(HWND hwnd, const MSG* msg = nullptr);

// The control Tab stops at (WS_TABSTOP) after (before) the one that is or
// holds `from`, so that Shift+Tab retraces Tab; the first (last) stop when
// `from` is not in the walk; null when there is none.
HWND NextTabStop(HWND root, HWND from, bool back);
// Where an arrow goes from `from`: the next (previous) control of its group,
// round from the group's end, past pictures and labels; null when none.
// A window's controls are one group, except that a stop that holds stops
// (a month page with its arrow buttons) is a group with them, which the
// arrows never leave; from outside they reach the stop alone.
HWND NextInGroup(HWND root, HWND from, bool back);
