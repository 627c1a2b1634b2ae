#pragma once
// A frame: a part of a form built on its own, a container that owns the
// components made on it (Make<T>(frame, ...)) and is placed on a form like
// any control.
#include "ui/Panel.h"

class TFrame : public TPanel {
public:
    explicit TFrame(TComponent* owner, const TControlArgs& args = {}) : TPanel(owner, args) {}
};
